// CTest labels: text_and_files
// The journal of confirmed changes: what a run that died before the store file held its changes
// leaves, and what the next start makes of it.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/store/store_content.h"
#include "platform/store/store_folder.h"
#include "platform/store/store_journal.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/qt_printers.h"
#include "support/store_fixture.h"
#include "support/test_services.h"

namespace {

const QString kKey = QStringLiteral("photoListKey");
const QString kAppliedOne = QStringLiteral("1 change(s) confirmed in the last run and not yet in the store file were applied to it.");
const QString kTorn = QStringLiteral("The journal's last record was cut short (the app ended while writing it); it was dropped.");

JournalChange append(const QString& text) { return {kKey, JournalChange::Op::append, -1, text, JournalChange::IfGone::drop}; }
JournalChange replace(int index, const QString& text, JournalChange::IfGone ifGone = JournalChange::IfGone::drop) {
  return {kKey, JournalChange::Op::replace, index, text, ifGone};
}
JournalChange remove(int index, JournalChange::IfGone ifGone = JournalChange::IfGone::drop) {
  return {kKey, JournalChange::Op::remove, index, {}, ifGone};
}

// A change kept as the store keeps one: numbered, then written.
StoreJournal::Appended keep(StoreJournal& journal, const JournalChange& change) { return journal.append(journal.reserve(), change); }

class StoreJournalTest : public StoreFixture {
 protected:
  // A journal as one run of the app has it: a new object reads what the last one left.
  std::unique_ptr<StoreJournal> run() {
    return std::make_unique<StoreJournal>(std::make_shared<StoreFolder>(std::make_shared<AppSupportFolder>(system)));
  }
  QString journalFile() const { return folder() + QLatin1Char('/') + QString::fromLatin1(StoreJournal::fileName); }
  qint64 journalSize() const { return QFileInfo(journalFile()).size(); }
  // The list a store file of `texts` holds once `journal` has replayed onto it.
  QStringList replayed(StoreJournal& journal, const QStringList& texts, QStringList* changedKeys = nullptr) {
    StoreContent content;
    content.lists.insert(kKey, texts);
    const QStringList changed = journal.replayOnto(content, bytesOf(texts));
    if (changedKeys) *changedKeys = changed;
    return content.lists.value(kKey);
  }
  static QByteArray bytesOf(const QStringList& texts) { return texts.join(QLatin1Char('|')).toUtf8(); }
};

TEST_F(StoreJournalTest, ChangesKeptButNeverWrittenAreAppliedInOrderAtTheNextStart) {
  {
    auto last = run();
    ASSERT_TRUE(keep(*last, append(QStringLiteral("忘年会 2026"))).seq.has_value());
    ASSERT_TRUE(keep(*last, replace(0, QStringLiteral("新年会 2027"))).seq.has_value());
    ASSERT_TRUE(keep(*last, remove(1)).seq.has_value());
  }  // the process died here: the store file never held them
  ConsoleCapture console;
  auto next = run();
  QStringList changed;
  EXPECT_EQ(replayed(*next, {QStringLiteral("夏祭り"), QStringLiteral("花見")}, &changed),
            (QStringList{QStringLiteral("新年会 2027"), QStringLiteral("忘年会 2026")}));
  EXPECT_EQ(changed, QStringList{kKey});
  EXPECT_TRUE(console.lines().contains(
      QStringLiteral("3 change(s) confirmed in the last run and not yet in the store file were applied to it.")));
  // Kept until the store file holds them.
  EXPECT_GT(journalSize(), 0);
  const std::vector<qint64> held = next->noteHeld();
  EXPECT_EQ(held.size(), 3u);
  next->beforeWrite(held, "written");
  next->afterWrite(held, true);
  EXPECT_EQ(journalSize(), 0);
}

// The store notes which changes a file holds before renaming it over the old one: whichever
// moment the process died at, each change is applied exactly once.
TEST_F(StoreJournalTest, AChangeIsAppliedExactlyOnceWhereverTheProcessDied) {
  const QStringList before{QStringLiteral("夏祭り")};
  const QStringList after{QStringLiteral("夏祭り"), QStringLiteral("忘年会 2026")};
  struct Case {
    const char* diedWhen;
    bool renamed;  // the store file on the disk holds the change
  };
  for (const Case& c : {Case{"before the rename", false}, Case{"after the rename, before the journal was emptied", true}}) {
    SCOPED_TRACE(c.diedWhen);
    QFile::remove(journalFile());
    {
      auto last = run();
      const std::optional<qint64> seq = keep(*last, append(QStringLiteral("忘年会 2026"))).seq;
      ASSERT_TRUE(seq.has_value());
      const std::vector<qint64> held = last->noteHeld(seq);
      last->beforeWrite(held, bytesOf(after));
    }
    auto next = run();
    QStringList changed;
    EXPECT_EQ(replayed(*next, c.renamed ? after : before, &changed), after);
    EXPECT_EQ(changed.isEmpty(), c.renamed);
    if (c.renamed) {
      EXPECT_EQ(journalSize(), 0);
    }
  }
}

TEST_F(StoreJournalTest, ATornLastRecordIsDroppedAndTheRecordsBeforeItApplied) {
  {
    auto last = run();
    ASSERT_TRUE(keep(*last, append(QStringLiteral("忘年会 2026"))).seq.has_value());
    ASSERT_TRUE(keep(*last, append(QStringLiteral("新年会 2027"))).seq.has_value());
  }
  // The process died half-way through writing a third record.
  QFile file(journalFile());
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("3f2a9c0e11d4b7a8 {\"seq\":3,\"key\":\"photoListKey\",\"op\":\"app");
  file.close();
  ConsoleCapture console;
  auto next = run();
  EXPECT_EQ(replayed(*next, {}), (QStringList{QStringLiteral("忘年会 2026"), QStringLiteral("新年会 2027")}));
  EXPECT_TRUE(console.lines().contains(kTorn)) << console.lines().join(QLatin1Char('\n')).toStdString();
  // The file was cut back to its whole records, so a change kept now reads back whole.
  ASSERT_TRUE(keep(*next, append(QStringLiteral("花見"))).seq.has_value());
  auto third = run();
  EXPECT_EQ(replayed(*third, {}),
            (QStringList{QStringLiteral("忘年会 2026"), QStringLiteral("新年会 2027"), QStringLiteral("花見")}));
}

// A change whose set is gone by the time it is applied does what the live change would have done.
TEST_F(StoreJournalTest, AChangeThatNoLongerAppliesFollowsTheLiveChangesRule) {
  using IfGone = JournalChange::IfGone;
  struct Case {
    const char* name;
    JournalChange change;
    QStringList after;
    bool dropped;
  };
  const QStringList stored{QStringLiteral("夏祭り")};
  const Case cases[] = {
      {"an edit of a set no longer stored", replace(3, QStringLiteral("忘年会")), stored, true},
      {"an edit after the store started anew", replace(3, QStringLiteral("忘年会"), IfGone::append),
       {QStringLiteral("夏祭り"), QStringLiteral("忘年会")}, false},
      {"a deletion of a set no longer stored", remove(3), stored, true},
      {"a deletion after the store started anew", remove(3, IfGone::nothing), stored, false},
      {"an edit of a set still stored", replace(0, QStringLiteral("忘年会")), {QStringLiteral("忘年会")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(journalFile());
    ASSERT_TRUE(keep(*run(), c.change).seq.has_value());
    ConsoleCapture console;
    auto next = run();
    EXPECT_EQ(replayed(*next, stored), c.after);
    EXPECT_EQ(console.lines().contains(QStringLiteral("A change confirmed in the last run no longer applies (position 4 of 1 in \"photoListKey\"); it was dropped.")),
              c.dropped)
        << console.lines().join(QLatin1Char('\n')).toStdString();
    // Nothing is left to apply again.
    if (c.dropped) {
      EXPECT_EQ(journalSize(), 0);
    }
  }
}

TEST_F(StoreJournalTest, AChangeTheHostWasToldWasNotSavedIsNotAppliedLater) {
  {
    auto last = run();
    const std::optional<qint64> seq = keep(*last, append(QStringLiteral("忘年会 2026"))).seq;
    ASSERT_TRUE(seq.has_value());
    last->cancel(*seq);
    EXPECT_EQ(journalSize(), 0);
    ASSERT_TRUE(keep(*last, append(QStringLiteral("新年会 2027"))).seq.has_value());
  }
  auto next = run();
  EXPECT_EQ(replayed(*next, {}), QStringList{QStringLiteral("新年会 2027")});
}

// Through the store as the app reaches it: a leftover change is in the first list read, and the
// store file holds it once the read has been answered.
TEST_F(StoreJournalTest, TheFirstReadOfTheNextStartSeesTheChangeAndTheFileHoldsIt) {
  writeStoreFile(R"({"pkrmapp.photoListKey":["夏祭り"]})");
  {
    auto last = run();
    ASSERT_TRUE(keep(*last, append(QStringLiteral("忘年会 2026"))).seq.has_value());
  }
  ConsoleCapture console;
  EXPECT_EQ(awaitTask(loadList(kKey)).value, std::optional<QStringList>(QStringList{QStringLiteral("夏祭り"), QStringLiteral("忘年会 2026")}));
  PreferencesStore::waitForWrites();
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.photoListKey":["夏祭り","忘年会 2026"]})"));
  EXPECT_EQ(journalSize(), 0);
  EXPECT_TRUE(console.lines().contains(kAppliedOne));
  // A change kept now goes on to the file with its save, and leaves nothing behind.
  PreferencesStore::Keeping keeping = PreferencesStore::keep(append(QStringLiteral("花見")));
  const auto kept = awaitTask(std::move(keeping.onDisk));
  ASSERT_TRUE(kept.value && kept.value->seq.has_value());
  EXPECT_GT(journalSize(), 0);
  PreferencesStore* store = *awaitTask(PreferencesStore::instance()).value;
  const auto saved = awaitTask(store->setStringListFrom(
      kKey, [] { return QStringList{QStringLiteral("夏祭り"), QStringLiteral("忘年会 2026"), QStringLiteral("花見")}; }, kept.value->seq));
  EXPECT_EQ(saved.value, FileError());
  EXPECT_EQ(journalSize(), 0);
  restartAppServices();
  EXPECT_EQ(awaitTask(loadList(kKey)).value.value_or(std::nullopt).value_or(QStringList()).size(), 3);
}

}  // namespace
