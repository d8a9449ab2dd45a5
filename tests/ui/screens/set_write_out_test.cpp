// CTest labels: text_and_files

// "書き出す" through the editing screen, and the written folder read back in through "読み込む".
#include <QProgressBar>

#include <nlohmann/json.hpp>

#include <QTranslator>

#include <optional>

#include <sys/stat.h>

#include "platform/system/qt_translation.h"
#include "support/console_capture.h"
#include "support/full_tmpfs.h"
#include "support/set_transfer_fixture.h"
#include "support/wait_for.h"
#include "ui/widgets/edit_list.h"

namespace {

class SetWriteOut : public SetTransferFixture {};

TEST_F(SetWriteOut, WritesTheSetOutAndReadsItBackWithDuplicateNamesAndAMissingPhoto) {
  const QString first = photos.photo(QStringLiteral("IMG_0001.jpg"), QSize(320, 240));
  const QString second = photos.plain(QStringLiteral("旅行/IMG_0001.jpg"), Qt::green);  // same file name, other folder
  const QString gone = photos.filePath(QStringLiteral("消えた.jpg"));
  const QString third = photos.photo(QStringLiteral("乾杯.png"), QSize(64, 48), "PNG");
  const QByteArray store = storeFileFor({{QStringLiteral("忘年会 2026"), {first, second, gone, third}}});
  writeStoreFile(store);

  ConsoleCapture console;
  ASSERT_NE(startWriteOut(destination()), nullptr);
  DialogCard* message = messageOnTop();
  EXPECT_EQ(message->title()->text(), QStringLiteral("書き出しました"));
  saveScreenshot(app->nav.get(), QStringLiteral("write_out_done_1280x720"));
  const QString folder = destination() + QStringLiteral("/忘年会 2026");
  EXPECT_TRUE(bodyOf(message).contains(QDir::toNativeSeparators(folder))) << bodyOf(message).toStdString();
  EXPECT_TRUE(bodyOf(message).contains(QStringLiteral("写真 3 枚")));
  EXPECT_TRUE(bodyOf(message).contains(QStringLiteral("見つからなかった写真 1 枚")));
  EXPECT_TRUE(bodyOf(message).contains(gone));
  EXPECT_TRUE(console.lines().contains(QStringLiteral("Left out of the write-out, not found: ") + gone));

  // The copies are the photos' very bytes, under distinct names, and the set file names them.
  const QString firstName = QFileInfo(first).fileName();
  const QString secondName = set_folder::numberedName(firstName, 2);
  const QString thirdName = QFileInfo(third).fileName();
  QStringList expected{firstName, secondName, thirdName, set_folder::setFileName};
  expected.sort();
  EXPECT_EQ(entriesUnder(folder), expected);
  EXPECT_EQ(bytesOf(folder + u'/' + firstName), bytesOf(first));
  EXPECT_EQ(bytesOf(folder + u'/' + secondName), bytesOf(second));
  EXPECT_EQ(bytesOf(folder + u'/' + thirdName), bytesOf(third));
  const auto setFile = nlohmann::ordered_json::parse(bytesOf(folder + u'/' + set_folder::setFileName).toStdString());
  EXPECT_EQ(setFile.dump(), nlohmann::ordered_json({{"title", "忘年会 2026"},
                                                    {"photoPathList", {firstName.toStdString(), secondName.toStdString(),
                                                                       thirdName.toStdString()}}})
                                .dump());
  // The store is never touched by a write-out, and nothing was left running.
  EXPECT_EQ(savedFile(), store);
  EXPECT_TRUE(QFileInfo::exists(first) && QFileInfo::exists(second) && QFileInfo::exists(third));

  // Read back in: the set comes last in the list, its photos those of the written folder.
  DialogCard* added = readIn(folder);
  EXPECT_EQ(added->title()->text(), QStringLiteral("セットを読み込みました"));
  EXPECT_TRUE(bodyOf(added).contains(QStringLiteral("「忘年会 2026」（写真 3 枚）")));
  const QStringList copies{folder + u'/' + firstName, folder + u'/' + secondName, folder + u'/' + thirdName};
  EXPECT_EQ(savedFile(), storeFileFor({{QStringLiteral("忘年会 2026"), {first, second, gone, third}},
                                       {QStringLiteral("忘年会 2026"), copies}}));
  auto* list = qobject_cast<EditListScreen*>(app->nav->topScreen());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitFor([&] { return !list->list()->isReading() && list->list()->cardAt(1) != nullptr; }, "the set list to finish reading and show a second set"));
  saveScreenshot(app->nav.get(), QStringLiteral("read_in_added_1280x720"));
}

TEST_F(SetWriteOut, ShowsProgressAndCancelLeavesNothingBehind) {
  QStringList paths;
  for (int i = 0; i < 4; ++i) paths << photos.photo(QStringLiteral("%1.jpg").arg(i));
  const QByteArray store = storeFileFor({{QStringLiteral("新年会"), paths}});
  writeStoreFile(store);
  for (const QSize window : {QSize(1280, 720), QSize(640, 400)}) {
    SCOPED_TRACE(window.width());
    WriteOutGate gate(2);  // two photos are copied, the third waits
    WriteOutCard* card = startWriteOut(destination(), window);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitFor([&] { return gate.reached() && card->count()->text() == QStringLiteral("2 / 4 枚"); }, "the write-out held at its third photo with 2 / 4 shown"));
    EXPECT_EQ(card->bar()->value(), 2);
    EXPECT_EQ(card->bar()->maximum(), 4);
    EXPECT_EQ(entriesUnder(destination()).size(), 3);  // the folder and the two copies so far
    saveScreenshot(app->nav.get(), QStringLiteral("write_out_progress_%1x%2").arg(window.width()).arg(window.height()));

    click(card->cancelButton());
    EXPECT_EQ(card->cancelButton()->text(), QStringLiteral("中止しています…"));
    gate.open();
    DialogCard* message = messageOnTop();
    EXPECT_EQ(message->title()->text(), QStringLiteral("書き出しを中止しました"));
    EXPECT_EQ(bodyOf(message), QStringLiteral("途中まで書き出したファイルは消しました。元の写真とセットはそのままです。"));
    EXPECT_EQ(entriesUnder(destination()), QStringList());
    EXPECT_EQ(savedFile(), store);
    saveScreenshot(app->nav.get(), QStringLiteral("write_out_cancelled_%1x%2").arg(window.width()).arg(window.height()));
    app.reset();
  }
}

// Photos and a destination deeper than Windows' old limit of 260 characters, both ways.
TEST_F(SetWriteOut, WritesOutAndReadsBackPastTheOldPathLimit) {
  const PhotoFolder deep(PhotoFolder::Names::longPath);
  const QString photo = deep.photo(QStringLiteral("a.jpg"));
  writeStoreFile(storeFileFor({{QStringLiteral("社員旅行"), {photo}}}));
  QString chosen = destination();
  while (chosen.size() < 260) chosen += QStringLiteral("/二〇二六年 秋の社員旅行 京都と奈良 写真の書き出し先");
  ASSERT_TRUE(QDir().mkpath(chosen));
  ASSERT_NE(startWriteOut(chosen), nullptr);
  EXPECT_EQ(messageOnTop()->title()->text(), QStringLiteral("書き出しました"));
  const QString folder = chosen + QStringLiteral("/社員旅行");
  const QString copy = folder + u'/' + QFileInfo(photo).fileName();
  EXPECT_EQ(bytesOf(copy), bytesOf(photo));
  EXPECT_EQ(readIn(folder)->title()->text(), QStringLiteral("セットを読み込みました"));
  EXPECT_EQ(savedFile(), storeFileFor({{QStringLiteral("社員旅行"), {photo}}, {QStringLiteral("社員旅行"), {copy}}}));
}

// A new folder of the title's name beside one that is there, and a title Windows would refuse.
TEST_F(SetWriteOut, MakesAFolderOfItsOwnNamedSafely) {
  const QString photo = photos.photo(QStringLiteral("a.jpg"));
  writeStoreFile(storeFileFor({{QStringLiteral("乾杯: 2026/12?"), {photo}}}));
  QDir(destination()).mkdir(QStringLiteral("乾杯_ 2026_12_"));
  QFile mine(destination() + QStringLiteral("/乾杯_ 2026_12_/ホストのメモ.txt"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.close();
  ASSERT_NE(startWriteOut(destination()), nullptr);
  EXPECT_EQ(messageOnTop()->title()->text(), QStringLiteral("書き出しました"));
  EXPECT_EQ(entriesUnder(destination() + QStringLiteral("/乾杯_ 2026_12_")), QStringList{QStringLiteral("ホストのメモ.txt")});
  EXPECT_TRUE(QFileInfo::exists(destination() + QStringLiteral("/乾杯_ 2026_12_-2/") + set_folder::setFileName));
}

enum class Trouble { fullDisk, fullDiskInQtsJapanese, vanishedDestination, unreadablePhoto, photoIsAFifo, destinationGone };

// Qt's own texts in Japanese, as the app installs them, for as long as it lives: Qt words a full
// disk itself, and the cause of a failure must not depend on those words.
class QtInJapanese {
 public:
  QtInJapanese() {
    for (const QString& folder : qt_translation::folders())
      if (translator_.load(QString::fromLatin1(qt_translation::japaneseFile), folder)) break;
    installed_ = !translator_.isEmpty() && QCoreApplication::installTranslator(&translator_);
  }
  ~QtInJapanese() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
  }
  bool installed() const { return installed_; }

 private:
  QTranslator translator_;
  bool installed_ = false;
};

struct FailureCase {
  const char* name;
  Trouble trouble;
  const char* said;  // what the host reads about the cause
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SetWriteOutFailure : public SetTransferFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SetWriteOutFailure, RemovesWhatWasHalfWrittenAndSaysWhy) {
  const FailureCase& c = GetParam();
  QStringList paths;
  for (int i = 0; i < 3; ++i) paths << photos.bytes(QStringLiteral("%1.jpg").arg(i), QByteArray(48 * 1024, char('a' + i)));
  const bool oddPhoto = c.trouble == Trouble::unreadablePhoto || c.trouble == Trouble::photoIsAFifo;
  if (oddPhoto) QFile::remove(paths[1]);
  if (c.trouble == Trouble::unreadablePhoto) QDir().mkpath(paths[1]);  // there, but no file to read
  // Opening a FIFO with no writer would hold the write-out for good.
  if (c.trouble == Trouble::photoIsAFifo) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(paths[1]).constData(), 0600), 0);
  }
  const QByteArray store = storeFileFor({{QStringLiteral("歓迎会"), paths}});
  writeStoreFile(store);
  QString chosen = destination();
  std::unique_ptr<FullTmpfs> disk;
  std::unique_ptr<WriteOutGate> gate;
  std::optional<QtInJapanese> japanese;
  if (c.trouble == Trouble::fullDiskInQtsJapanese) {
    japanese.emplace();
    if (!japanese->installed()) GTEST_SKIP() << "no Japanese translation of Qt on this machine";
  }
  if (c.trouble == Trouble::fullDisk || c.trouble == Trouble::fullDiskInQtsJapanese) {
    disk = std::make_unique<FullTmpfs>(chosen, 256);
    if (!disk->mounted()) GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    disk->fill(16);  // room for the first photo, not for the second
  } else if (c.trouble == Trouble::vanishedDestination) {
    // The stick is pulled out after the first photo: its folders are gone.
    gate = std::make_unique<WriteOutGate>(1, [chosen] { QDir(chosen).removeRecursively(); });
    gate->open();
  } else if (c.trouble == Trouble::destinationGone) {
    chosen += QStringLiteral("/もうないフォルダ");
  }

  ConsoleCapture console;
  ASSERT_NE(startWriteOut(chosen), nullptr);
  DialogCard* message = messageOnTop();
  EXPECT_EQ(message->title()->text(), QStringLiteral("書き出せませんでした"));
  EXPECT_TRUE(bodyOf(message).contains(QString::fromUtf8(c.said)))
      << bodyOf(message).toStdString() << "\n" << console.lines().join(u'\n').toStdString();
  EXPECT_TRUE(std::ranges::any_of(console.lines(),
                          [](const QString& l) { return l.startsWith(QStringLiteral("The write-out to ")); }))
      << console.lines().join(u'\n').toStdString();
  if (japanese) {
    // The console keeps Qt's own words, in Japanese: the cause above was not read from them.
    EXPECT_FALSE(console.lines().join(u'\n').contains(QStringLiteral("No space left"))) << console.lines().join(u'\n').toStdString();
  }
  QStringList left = entriesUnder(destination());
  left.removeAll(QStringLiteral("filler"));
  EXPECT_EQ(left, QStringList());
  EXPECT_EQ(savedFile(), store);
  for (const QString& path : paths) {
    if (!oddPhoto || path != paths[1]) {
      EXPECT_EQ(bytesOf(path).size(), 48 * 1024);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetWriteOutFailure,
    ::testing::Values(FailureCase{"FullDisk", Trouble::fullDisk, "空き容量が足りません"},
                      FailureCase{"FullDiskInQtsJapanese", Trouble::fullDiskInQtsJapanese, "空き容量が足りません"},
                      FailureCase{"DestinationVanishes", Trouble::vanishedDestination, "書き出し先に書き込めませんでした"},
                      FailureCase{"PhotoCannotBeRead", Trouble::unreadablePhoto, "を読めませんでした"},
                      FailureCase{"PhotoIsAFifo", Trouble::photoIsAFifo, "を読めませんでした"},
                      FailureCase{"DestinationIsGone", Trouble::destinationGone, "フォルダを作れませんでした"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
