// CTest labels: text_and_files

// The editors' saves on a real full disk: the store file keeps every byte it had, and the host is
// told that the set was not saved.
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <iostream>

#include "platform/store/store_journal.h"
#include "support/console_capture.h"
#include "support/editor_fixture.h"
#include "support/full_tmpfs.h"
#include "support/wait_for.h"

namespace {

enum class Action { registerSet, deleteSet };

struct FullDiskCase {
  const char* name;
  Action action;
  bool storeExists;
  int pagesLeft;  // free pages of 4,096 bytes left on the disk
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

// About 10 KB of sets: more than a page, less than the write buffer of a buffered file.
QList<StoredSet> tenKilobytesOfSets() {
  QList<StoredSet> sets;
  for (int i = 0; i < 20; ++i) {
    QStringList paths;
    for (int k = 0; k < 10; ++k) paths << QStringLiteral("/home/host/Pictures/party/photo_%1_%2.jpg").arg(i).arg(k);
    sets.append({QStringLiteral("セット%1").arg(i), paths});
  }
  return sets;
}

class EditorOnAFullDisk : public EditorFixture, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(EditorOnAFullDisk, TheStoreKeepsItsBytesAndTheHostIsTold) {
  const FullDiskCase& c = GetParam();
  FullTmpfs disk(folder());
  if (!disk.mounted()) GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
  const QByteArray before = c.storeExists ? storeFileFor(tenKilobytesOfSets()) : QByteArray();
  if (c.storeExists) writeStoreFile(before);

  SetEditorScreen* editor = nullptr;
  if (c.action == Action::registerSet) {
    editor = openRegister();
    type(editor, QStringLiteral("満杯"));
  } else {
    editor = openEditor(0);
  }
  ASSERT_NE(editor, nullptr);
  disk.fill(c.pagesLeft);
  ConsoleCapture console;
  if (c.action == Action::registerSet) {
    click(editor->registerButton());
  } else {
    click(editor->secondButton());
    click(topDialog()->button(1));  // はい
  }
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  const QByteArray after = savedFile();
  std::cout << "[full disk] " << c.name << ": store file " << (c.storeExists ? before.size() : -1) << " bytes before, "
            << (QFileInfo::exists(storeFile()) ? QFileInfo(storeFile()).size() : -1) << " bytes after (-1: no file)\n";

  EXPECT_EQ(after, before);
  if (!c.storeExists) {
    EXPECT_FALSE(QFileInfo::exists(storeFile()));
  }
  EXPECT_EQ(topDialog()->title()->text(), QStringLiteral("セットを保存できませんでした。"));
  // The host reads the cause in Japanese, with the file's place; the console keeps the system's words.
  const QString body = topDialog()->body()->text().remove(QChar(0x200B));
  EXPECT_TRUE(body.contains(QStringLiteral("ディスクの空き容量が足りません"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QDir::toNativeSeparators(storeFile()))) << body.toStdString();
  EXPECT_TRUE(std::ranges::any_of(console.lines(),
                          [](const QString& line) { return line.startsWith(QStringLiteral("Error saving preferences to disk: ")); }))
      << console.lines().join(QLatin1Char('\n')).toStdString();
  // Nothing of the failed write is left beside the store file (the journal of confirmed changes
  // lives there for good).
  QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
  left.removeAll(QStringLiteral("filler"));
  left.removeAll(QString::fromLatin1(StoreJournal::fileName));
  EXPECT_EQ(left, c.storeExists ? QStringList{PreferencesStore::fileName} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorOnAFullDisk,
    ::testing::Values(FullDiskCase{"RegisterNoSpaceLeft", Action::registerSet, true, 0},
                      FullDiskCase{"RegisterOnePageLeft", Action::registerSet, true, 1},
                      FullDiskCase{"YesNoSpaceLeft", Action::deleteSet, true, 0},
                      FullDiskCase{"YesOnePageLeft", Action::deleteSet, true, 1},
                      FullDiskCase{"FirstSaveNoSpaceLeft", Action::registerSet, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
