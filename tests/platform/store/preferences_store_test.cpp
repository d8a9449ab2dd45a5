// CTest labels: text_and_files

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <functional>
#include <stdexcept>

#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/malformed_stores.h"
#include "support/qt_printers.h"
#include "support/qt_printers.h"
#include "support/store_fixture.h"
#include "support/test_services.h"

namespace {

using Status = AppSupportSystem::KnownFolderStatus;
// The store file holds this key as the member "pkrmapp.k"; the tests that compare raw bytes spell
// out that prefixed name.
const QString kKey = QStringLiteral("k");

// The label is added once the store has been handed over and before the list is read, so the order
// in `answered` is the order in which waiting requests were resumed. A null `answered` records
// nothing.
QCoro::Task<std::optional<QStringList>> getList(QStringList* answered = nullptr, QString label = {}) {
  const PreferencesStore* store = co_await PreferencesStore::instance();
  if (answered) answered->append(label);
  auto reading = store->getStringList(kKey);
  co_return co_await std::move(reading);
}

// The list is taken by value so that it lives in the coroutine's frame: callers pass temporaries,
// which a reference would outlive while the task is suspended. The result of the save is not
// passed on, so this task fails when the store cannot be made, but not when the write fails.
QCoro::Task<> setList(QStringList value, QStringList* answered = nullptr, QString label = {}) {
  PreferencesStore* store = co_await PreferencesStore::instance();
  if (answered) answered->append(label);
  co_await store->setStringList(kKey, std::move(value));
}

// A save whose texts are made off the UI thread, by `makeTexts`.
QCoro::Task<FileError> setListFrom(std::function<QStringList()> makeTexts) {
  PreferencesStore* store = co_await PreferencesStore::instance();
  auto storing = store->setStringListFrom(kKey, std::move(makeTexts));
  co_return co_await std::move(storing);
}

// Blocking forms of the two requests for tests where timing does not matter. Both fail the test if
// the task did not finish or ended in an error, so tests that expect a failure await getList or
// setList themselves.
class PreferencesStoreTest : public StoreFixture {
 protected:
  std::optional<QStringList> get() {
    const auto outcome = awaitTask(getList());
    EXPECT_TRUE(outcome.finished && !outcome.failed()) << outcome.errorText().toStdString();
    // The outer optional is empty when the task gave no value, the inner one when the key is not
    // stored. Both come back as nothing here, and only the expectation above tells them apart.
    return outcome.value.value_or(std::nullopt);
  }
  void set(const QStringList& value) {
    const auto outcome = awaitTask(setList(value));
    EXPECT_TRUE(outcome.finished && !outcome.failed()) << outcome.errorText().toStdString();
  }
};

struct FileCase {
  const char* name;
  // Differs from an empty byte array, which makes a file of zero bytes; both read as a store
  // without the key.
  std::optional<QByteArray> file;  // nothing: no store file at all
  std::optional<QStringList> stored;
  QByteArray afterSave;            // the file after storing ["v"] under the key
};

// Makes googletest print the case's name instead of a dump of the struct's bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class StoreFileTest : public PreferencesStoreTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(StoreFileTest, ReadsAndRewritesTheFile) {
  const FileCase& c = GetParam();
  // Must come before the first get(), because the store reads the file once and then answers from
  // memory.
  if (c.file) writeStoreFile(*c.file);
  EXPECT_EQ(get(), c.stored);
  set({QStringLiteral("v")});
  // Compared byte for byte, so the order of members, the missing spaces and the untouched foreign
  // values all count.
  EXPECT_EQ(storeFileBytes(), c.afterSave);
  EXPECT_EQ(get(), QStringList{QStringLiteral("v")});
  // The old file was replaced as a whole: nothing else is left in the folder.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{PreferencesStore::fileName});
}

const QByteArray kOnlyOurs = R"({"pkrmapp.k":["v"]})";

// In NewMemberGoesLast the file has "pkrmapp.kk", which merely begins with our member name: it
// must not be taken for "pkrmapp.k", so nothing is read and the new member is added behind it. In
// ForeignMembersStayInPlace our member exists and keeps its second place. The spaced file also
// starts with a UTF-8 byte order mark, which is accepted on reading and gone after the save. The
// last argument turns each name into part of the test's name, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreFileTest,
    ::testing::Values(
        FileCase{"NoFile", std::nullopt, std::nullopt, kOnlyOurs},
        FileCase{"EmptyFile", QByteArray(""), std::nullopt, kOnlyOurs},
        FileCase{"ForeignMembersStayInPlace",
                 R"({"flutter.a":1,"pkrmapp.k":["old","x"],"z":{"deep":[1,"ü"]},"pkrmapp.other":"kept"})",
                 QStringList{"old", "x"},
                 R"({"flutter.a":1,"pkrmapp.k":["v"],"z":{"deep":[1,"ü"]},"pkrmapp.other":"kept"})"},
        FileCase{"NewMemberGoesLast", R"({"a":true,"pkrmapp.kk":[]})", std::nullopt,
                 R"({"a":true,"pkrmapp.kk":[],"pkrmapp.k":["v"]})"},
        FileCase{"SpacedFileIsRewrittenWithoutSpaces", "\xef\xbb\xbf{ \"a\" : [ 1, 2 ],\n \"pkrmapp.k\" : [ \"x\" ] }\n",
                 QStringList{"x"}, R"({"a":[1,2],"pkrmapp.k":["v"]})"},
        FileCase{"WhiteSpaceAroundAnObject", " \n{\"pkrmapp.k\":[\"x\"]} \n", QStringList{"x"}, kOnlyOurs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesStoreTest, ABrokenFileFailsEveryRequestAndIsNeverChanged) {
  for (const QByteArray& bytes : malformed_stores::notJson() + malformed_stores::notAnObject()) {
    SCOPED_TRACE(bytes.toStdString());
    // Each round needs a store that has not been made yet; the one from the round before holds
    // "mended" in memory and would never look at the new bytes.
    restartAppServices();
    files->reads = 0;
    writeStoreFile(bytes);
    const auto load = awaitTask(getList());
    const auto save = awaitTask(setList({QStringLiteral("v")}));
    EXPECT_TRUE(load.failed() && save.failed());
    EXPECT_FALSE(load.errorText().isEmpty());
    EXPECT_EQ(storeFileBytes(), bytes);
    EXPECT_EQ(files->reads, 2);  // nothing was remembered, so each request read the file

    // No restart in between: the failed attempts left nothing behind, so repairing the file is
    // enough for the next request to succeed.
    writeStoreFile(R"({"pkrmapp.k":["mended"]})");
    EXPECT_EQ(get(), QStringList{QStringLiteral("mended")});
  }
}

TEST_F(PreferencesStoreTest, AfterTheFirstReadEveryReadIsAnsweredFromMemory) {
  writeStoreFile(R"({"pkrmapp.k":["first"]})");
  EXPECT_EQ(get(), QStringList{QStringLiteral("first")});
  // Written straight to the disk, past the store, which therefore cannot know of it.
  writeStoreFile(R"({"pkrmapp.k":["changed by another program"]})");
  EXPECT_EQ(get(), QStringList{QStringLiteral("first")});
  EXPECT_EQ(files->reads, 1);
}

TEST_F(PreferencesStoreTest, RequestsDuringTheMakingWaitAndAreAnsweredInOrder) {
  writeStoreFile(R"({"pkrmapp.k":["file"]})");
  // With the read held, the store cannot be finished, so all three requests below pile up waiting
  // for the same making.
  files->readGate.close();
  QStringList answered;
  auto before = getList(&answered, QStringLiteral("load before"));
  auto save = setList({QStringLiteral("saved")}, &answered, QStringLiteral("save"));
  auto after = getList(&answered, QStringLiteral("load after"));
  EXPECT_TRUE(answered.isEmpty());
  files->readGate.open();

  // The first load still sees the file's list although the save was already requested, and the
  // load after the save sees the new one. The tasks are awaited here in another order than they
  // were started, which must not influence the answers.
  EXPECT_EQ(awaitTask(std::move(before)).value, QStringList{QStringLiteral("file")});
  EXPECT_EQ(awaitTask(std::move(after)).value, QStringList{QStringLiteral("saved")});
  EXPECT_FALSE(awaitTask(std::move(save)).failed());
  EXPECT_EQ(answered, QStringList({"load before", "save", "load after"}));
  EXPECT_EQ(files->reads, 1);
}

TEST_F(PreferencesStoreTest, AFailedMakingFailsEveryWaitingRequestAndIsTriedAgain) {
  writeStoreFile("{");
  files->readGate.close();
  auto first = getList();
  auto second = setList({QStringLiteral("v")});
  files->readGate.open();
  EXPECT_TRUE(awaitTask(std::move(first)).failed());
  EXPECT_TRUE(awaitTask(std::move(second)).failed());
  // Both requests shared one reading and its failure.
  EXPECT_EQ(files->reads, 1);

  // An object without the key is a good file: the next request reads again, which makes two reads,
  // and finds nothing stored.
  writeStoreFile("{}");
  EXPECT_EQ(get(), std::nullopt);
  EXPECT_EQ(files->reads, 2);
}

TEST_F(PreferencesStoreTest, OverlappingSavesEndWithTheLastOne) {
  // Makes the store first, so that the closed gate below holds up only the writes and not the
  // making.
  EXPECT_EQ(get(), std::nullopt);
  files->writeGate.close();
  auto first = setList({QStringLiteral("one")});
  auto second = setList({QStringLiteral("two")});
  files->writeGate.open();
  EXPECT_FALSE(awaitTask(std::move(first)).failed());
  EXPECT_FALSE(awaitTask(std::move(second)).failed());
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.k":["two"]})"));
}

TEST_F(PreferencesStoreTest, ReadsWaitForTextsStillBeingMadeAndTheFileGetsTheSavesInOrder) {
  EXPECT_EQ(get(), std::nullopt);
  // Holds the making of the first save's texts, as a long list would.
  GatedFileAccess::Gate making;
  making.close();
  // The lambda refers to the local gate from another thread, so the save has to be finished before
  // this test returns; it is awaited below.
  auto first = setListFrom([&making] {
    making.pass();
    return QStringList{QStringLiteral("one")};
  });
  auto readAfterFirst = getList();
  auto second = setListFrom([] { return QStringList{QStringLiteral("two")}; });
  auto readAfterSecond = getList();
  // Lets pending events run, so that a read answered too early would show up as ready in the next
  // line.
  QCoreApplication::processEvents();
  const bool firstReadWaited = !readAfterFirst.isReady() && !readAfterSecond.isReady();
  // The bytes are null, not just empty, when there is no store file. This and the line above must
  // be sampled before the gate opens, since both may change right after.
  const bool nothingWritten = storeFileBytes().isNull();
  making.open();
  EXPECT_TRUE(firstReadWaited);
  EXPECT_TRUE(nothingWritten);

  // Each read gets the list of the last save requested before it: "one" here, even though the save
  // of "two" was already under way when the texts were released.
  EXPECT_EQ(awaitTask(std::move(readAfterFirst)).value, QStringList{QStringLiteral("one")});
  EXPECT_EQ(awaitTask(std::move(readAfterSecond)).value, QStringList{QStringLiteral("two")});
  EXPECT_EQ(awaitTask(std::move(first)).value, FileError());
  EXPECT_EQ(awaitTask(std::move(second)).value, FileError());
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.k":["two"]})"));
}

TEST_F(PreferencesStoreTest, TextsThatCannotBeMadeFailTheSaveLikeAFailedWriteAndLeaveTheFile) {
  set({QStringLiteral("kept")});
  ConsoleCapture console;
  // The exception does not leave the task. Its message becomes the save's FileError and the end of
  // the single log line, while the file keeps its old bytes.
  const auto failed = awaitTask(setListFrom([]() -> QStringList { throw std::runtime_error("out of memory"); }));
  EXPECT_EQ(failed.value, FileError::plain(QStringLiteral("out of memory")));
  EXPECT_EQ(console.lines(), QStringList{QStringLiteral("Error saving preferences to disk: out of memory")});
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.k":["kept"]})"));
  set({QStringLiteral("later")});
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.k":["later"]})"));
}

TEST_F(PreferencesStoreTest, AFailedLookupFailsTheMakingUntilItWorks) {
  system->knownFolder.status = Status::generalFailure;
  system->knownFolder.code = 0x80004005;
  const auto failed = awaitTask(getList());
  EXPECT_EQ(failed.errorText(), QStringLiteral("The system refused the application-data folder (0x80004005)."));
  // The failed lookup is not remembered; the next request asks again and finds a folder without a
  // store file.
  system->knownFolder.status = Status::ok;
  EXPECT_EQ(get(), std::nullopt);
}

TEST_F(PreferencesStoreTest, AFailedWriteOnlyLogsAndKeepsTheNewValueInMemory) {
  struct Case {
    const char* name;
    std::function<void(PreferencesStoreTest&)> before;  // before the store is made
    std::function<void(PreferencesStoreTest&)> after;   // after it is made, before the save
    QString line;                                       // the whole line, or its start
  };
  const QString diskError = QStringLiteral("Error saving preferences to disk: ");
  // The three cases fail at different points. In the first the folder is lost after the store was
  // made. In the other two the lookup is refused from the start, which, unlike generalFailure,
  // still gives a working empty store; the write then logs a line of its own for a refused folder,
  // or the disk error with the system's code if the second lookup fails in another way.
  const Case cases[] = {
      {"FolderReplacedByAFile", [](auto&) {},
       [](PreferencesStoreTest& t) {
         ASSERT_TRUE(QDir(t.folder()).removeRecursively());
         QFile blocker(t.folder());
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
       },
       diskError},
      {"NoFolderAtAll", [](PreferencesStoreTest& t) { t.system->knownFolder.status = Status::refused; }, [](auto&) {},
       QStringLiteral("Unable to determine where to write preferences.")},
      {"LookupFailsAtTheWrite", [](PreferencesStoreTest& t) { t.system->knownFolder.status = Status::refused; },
       [](PreferencesStoreTest& t) {
         t.system->knownFolder.status = Status::invalidArgument;
         t.system->knownFolder.code = 0x80070057;
       },
       diskError + QStringLiteral("The system refused the application-data folder (0x80070057).")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartAppServices();
    QDir(dataHome.path()).removeRecursively();
    system->knownFolder = {Status::ok, 0, dataHome.path()};
    useAppSupportFolder(std::make_shared<AppSupportFolder>(system));

    c.before(*this);
    EXPECT_EQ(get(), std::nullopt);
    c.after(*this);
    // Started after the store is made, so the one line expected below can come only from the save.
    ConsoleCapture console;
    set({QStringLiteral("new")});
    // An assertion, because the next check indexes the first line.
    ASSERT_EQ(console.lines().size(), 1);
    // Only the first case accepts a mere beginning, and then demands some text after it, because
    // the wording of that error comes from the system. The other cases must match in full.
    EXPECT_TRUE(console.lines()[0] == c.line || (c.line == diskError && console.lines()[0].startsWith(diskError) &&
                                               console.lines()[0].size() > diskError.size()))
        << console.lines()[0].toStdString();
    // The value is served from memory although no file holds it.
    EXPECT_EQ(get(), QStringList{QStringLiteral("new")});
  }
}

TEST_F(PreferencesStoreTest, StartUpRegistrationPutsTheFileInTheUsersDataFolder) {
  const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
  // Must be set before the real services are registered and used, so that they find the test's
  // folder and not the user's own.
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  useAppSupportFolder(nullptr);
  usePreferencesFileAccess(nullptr);
  EXPECT_TRUE(awaitTask(getList()).failed());  // nothing registered yet

  AppServices::current().registerAppSupportFolder();
  AppServices::current().registerPreferencesFileAccess();
  set({QStringLiteral("v")});
  QFile file(dataHome.path() + QStringLiteral("/Pikarimo/PikarimoRoulette/pikarimo_preferences.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), kOnlyOurs);
  qputenv("XDG_DATA_HOME", oldDataHome);
}

}  // namespace

namespace {

TEST_F(PreferencesStoreTest, ASetAsideNeverTakesTheNameOfAnExistingFileAndStartsTheStoreEmpty) {
  const QByteArray broken = "{\"pkrmapp.k\":[\"a\"";
  writeStoreFile(broken);
  EXPECT_TRUE(awaitTask(getList()).failed());
  // A fixed time makes the name predictable: 9:05:07 gives 090507, padded with zeros. The first
  // attempt has no suffix; the second ends in "-2".
  const QDateTime now(QDate(2026, 12, 15), QTime(9, 5, 7));
  EXPECT_EQ(PreferencesStore::setAsideName(now, 1), QStringLiteral("pikarimo_preferences.broken-20261215-090507.json"));
  // A file set aside in the same second is already there.
  QFile taken(folder() + QStringLiteral("/pikarimo_preferences.broken-20261215-090507.json"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.write("earlier");
  taken.close();
  ConsoleCapture console;
  const auto outcome = awaitTask(PreferencesStore::setAsideUnreadableFile(now)).value;
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error, FileError());
  const QString expected = QDir::toNativeSeparators(folder() + QStringLiteral("/pikarimo_preferences.broken-20261215-090507-2.json"));
  EXPECT_EQ(outcome->movedTo, expected);
  EXPECT_EQ(console.lines(), QStringList{QStringLiteral("The unreadable store file \"%1\" was moved to \"%2\"; the store starts empty.")
                                           .arg(QDir::toNativeSeparators(storeFile()), expected)});
  QFile moved(expected);
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), broken);
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  EXPECT_EQ(taken.readAll(), QByteArray("earlier"));
  EXPECT_TRUE(storeFileBytes().isNull());
  EXPECT_EQ(get(), std::nullopt);  // the store starts empty, without reading the file again
  set({QStringLiteral("v")});
  EXPECT_EQ(storeFileBytes(), QByteArray("{\"pkrmapp.k\":[\"v\"]}"));
}

// Another user may plant a link at the name the file would get: the file never goes through it.
TEST_F(PreferencesStoreTest, ASetAsideNeverFollowsALinkAtTheChosenName) {
  const QByteArray broken = "[\"写真\"";
  writeStoreFile(broken);
  EXPECT_TRUE(awaitTask(getList()).failed());
  const QDateTime now(QDate(2026, 12, 15), QTime(21, 0, 0));
  const QString planted = folder() + QLatin1Char('/') + PreferencesStore::setAsideName(now, 1);
  const QString elsewhere = dataHome.path() + QStringLiteral("/よその フォルダ");
  QDir().mkpath(elsewhere);
  const QString target = elsewhere + QStringLiteral("/奪われた.json");
  ASSERT_TRUE(QFile::link(target, planted));  // dangling: the target does not exist yet
  const auto outcome = awaitTask(PreferencesStore::setAsideUnreadableFile(now)).value;
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error, FileError());
  EXPECT_EQ(outcome->movedTo, QDir::toNativeSeparators(folder() + QLatin1Char('/') + PreferencesStore::setAsideName(now, 2)));
  // Creating the file through the dangling link would have made its target appear. The link itself
  // must survive too, so the second name is used.
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(QFileInfo(planted).isSymLink());
  QFile moved(outcome->movedTo);
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), broken);
  EXPECT_TRUE(storeFileBytes().isNull());
}

TEST_F(PreferencesStoreTest, AFailedSetAsideChangesNothing) {
  // Valid JSON, but the key holds a number where a list is expected, which makes the store refuse
  // the file as well.
  const QByteArray broken = "{\"pkrmapp.k\":1}";
  writeStoreFile(broken);
  EXPECT_TRUE(awaitTask(getList()).failed());
  // EROFS is the error of a read-only file system; it must reach the caller unchanged.
  files->failRenames(FileError::fromSystem(EROFS));
  const auto outcome = awaitTask(PreferencesStore::setAsideUnreadableFile(QDateTime::currentDateTime())).value;
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error, FileError::fromSystem(EROFS));
  EXPECT_TRUE(outcome->movedTo.isEmpty());
  EXPECT_EQ(storeFileBytes(), broken);
  // Neither a copy nor a placeholder under the new name may stay behind.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QString::fromLatin1(PreferencesStore::fileName)});
  EXPECT_TRUE(awaitTask(getList()).failed());  // still refused, never written over
}

}  // namespace
