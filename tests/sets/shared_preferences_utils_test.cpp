// CTest labels: text_and_files

#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/malformed_stores.h"
#include "support/qt_printers.h"
#include "support/store_fixture.h"
#include "support/test_services.h"
#include "model/photo_model_json.h"
#include "sets/shared_preferences_utils.h"

namespace {

PhotoModelPtr photoSet(const QString& title, const QStringList& paths) { return std::make_shared<PhotoModel>(title, paths); }

// Enough sets that turning them into their texts takes the worker a while (about 15 ms).
QList<PhotoModelPtr> manySets(const QString& title) {
  // Makes 400 sets of 50 paths, 20,000 paths in all, titled "title 0" to "title 399". The title
  // goes in before the number, so a title that itself held a marker such as %1 would be filled in
  // wrongly.
  QList<PhotoModelPtr> sets;
  for (int s = 0; s < 400; ++s) {
    QStringList paths;
    for (int p = 0; p < 50; ++p) paths << QStringLiteral("C:\\写真\\set%1\\IMG_%2.jpg").arg(s).arg(p);
    sets.append(photoSet(QStringLiteral("%1 %2").arg(title).arg(s), paths));
  }
  return sets;
}

// The helpers run the asynchronous calls to their end through awaitTask. load and save record a
// failure as a test failure, while tryLoad hands the outcome back for tests that expect one.
class SharedPreferencesUtilTest : public StoreFixture {
 protected:
  TaskOutcome<QList<PhotoModelPtr>> tryLoad() { return awaitTask(SharedPreferencesUtil::loadPhotoList()); }
  QList<PhotoModelPtr> load() {
    auto outcome = tryLoad();
    EXPECT_TRUE(outcome.finished && !outcome.failed()) << outcome.errorText().toStdString();
    // After a failed load the test goes on with an empty list instead of reading a value that is
    // not there.
    return outcome.value.value_or(QList<PhotoModelPtr>());
  }
  void save(const QList<PhotoModelPtr>& sets) {
    const auto outcome = awaitTask(SharedPreferencesUtil::setPhotoList(sets));
    EXPECT_TRUE(outcome.finished && !outcome.failed()) << outcome.errorText().toStdString();
  }
  static void expectSameSets(const QList<PhotoModelPtr>& actual, const QList<PhotoModelPtr>& expected) {
    // Ends this helper only, not the calling test, and keeps the index below within both lists.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
      EXPECT_EQ(actual[i]->title, expected[i]->title) << "set " << i;
      EXPECT_EQ(actual[i]->photoPathList, expected[i]->photoPathList) << "set " << i;
    }
  }
};

TEST_F(SharedPreferencesUtilTest, FirstRunLoadsAnEmptyListAndLogsEveryLoad) {
  ConsoleCapture console;
  EXPECT_TRUE(load().isEmpty());
  EXPECT_TRUE(load().isEmpty());
  EXPECT_EQ(console.lines(), QStringList({"loadPhotoList", "loadPhotoList"}));
  const auto stored = awaitTask(SharedPreferencesUtil::getPhotoList());
  ASSERT_TRUE(stored.value);
  // Two levels: the outer optional is the task's result, the inner one says whether a list was
  // ever stored. A first run thus differs from a saved empty list.
  EXPECT_FALSE(stored.value->has_value());
  EXPECT_TRUE(storeFileBytes().isNull());
}

TEST_F(SharedPreferencesUtilTest, SetsComeBackExactlyAsSaved) {
  // Each row holds something that careless encoding would lose: empty texts, quotes and
  // backslashes, line breaks, a network path, an emoji outside the 16-bit range. The doubled path
  // and the two sets titled "same" must not be merged.
  const QList<PhotoModelPtr> sets = {
      photoSet(QString(""), {}),
      photoSet(QStringLiteral("\"quoted\" and \\back\\slashed\\"), {QStringLiteral("C:\\Users\\花子\\Pictures\\1.jpg")}),
      photoSet(QStringLiteral("two\nlines\r\nand a\ttab"), {QStringLiteral("\\\\server\\share\\a b.png")}),
      photoSet(QStringLiteral("夏休み「ピカリモ」😀"), {QStringLiteral("D:\\写真\\x.JPG"), QStringLiteral("D:\\写真\\x.JPG")}),
      photoSet(QStringLiteral("same"), {QStringLiteral("/home/u/p.jpg")}),
      photoSet(QStringLiteral("same"), {}),
  };
  save(sets);
  expectSameSets(load(), sets);
  restartAppServices();  // and from the file, as at the next start
  expectSameSets(load(), sets);
}

TEST_F(SharedPreferencesUtilTest, StoreFileHoldsEachSetAsEscapedJsonText) {
  save({photoSet(QStringLiteral("a\"b ピカ"), {QStringLiteral("C:\\photos\\1.jpg")}), photoSet(QString(""), {})});
  // Each set is JSON text inside a JSON string, so it is escaped twice: the one backslash in
  // C:\photos becomes two in the set's text and four in the file. Title comes first, and ピカ stays
  // as plain UTF-8.
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.photoListKey":["{\"title\":\"a\\\"b ピカ\",)"
                                         R"(\"photoPathList\":[\"C:\\\\photos\\\\1.jpg\"]}",)"
                                         R"("{\"title\":\"\",\"photoPathList\":[]}"]})"));
}

// The sets become their texts off the UI thread; the file must hold the very bytes it held when
// they were encoded on the calling thread and handed to the store as texts.
TEST_F(SharedPreferencesUtilTest, TheFileHoldsTheSameBytesAsWhenTheSetsWereEncodedOnTheCallingThread) {
  // Foreign members stand on both sides of the list, which also has an old entry to be replaced.
  // Both runs start from these bytes, so a difference can come only from how the sets were saved.
  const QByteArray before = R"({"flutter.x":1,"pkrmapp.photoListKey":["{}"],"pkrmapp.other":["a"],"z":{"ü":[null]}})";
  QList<PhotoModelPtr> sets = manySets(QStringLiteral("夏休み「ピカリモ」😀 \"q\"\t"));
  sets.append(photoSet(QString(""), {}));
  writeStoreFile(before);
  // Hands finished texts straight to the store, going round setPhotoList. The texts are taken by
  // value so that the coroutine's own frame holds them across the co_await.
  const auto storeTexts = [](QStringList texts) -> QCoro::Task<FileError> {
    PreferencesStore* store = co_await PreferencesStore::instance();
    auto storing = store->setStringList(QString::fromLatin1(SharedPreferencesUtil::photoListKey), std::move(texts));
    co_return co_await std::move(storing);
  };
  // encodePhotoModels runs here, on the test's thread, before the coroutine is entered.
  EXPECT_EQ(awaitTask(storeTexts(encodePhotoModels(sets))).value, FileError());
  const QByteArray encodedOnTheCallingThread = storeFileBytes();

  restartAppServices();
  writeStoreFile(before);
  save(sets);
  EXPECT_EQ(storeFileBytes(), encodedOnTheCallingThread);
  // Equal files could still be equally wrong: this shows that the foreign number kept its place
  // and the old "{}" entry gave way to the new sets.
  EXPECT_TRUE(storeFileBytes().startsWith(R"({"flutter.x":1,"pkrmapp.photoListKey":["{\"title\":\"夏休み)"));
}

TEST_F(SharedPreferencesUtilTest, DeletingTheMiddleSetKeepsTheOthersInOrder) {
  save({photoSet("first", {"/1.jpg"}), photoSet("second", {"/2.jpg"}), photoSet("third", {"/3a.jpg", "/3b.jpg"})});
  QList<PhotoModelPtr> sets = load();
  sets.removeAt(1);
  save(sets);
  expectSameSets(load(), {photoSet("first", {"/1.jpg"}), photoSet("third", {"/3a.jpg", "/3b.jpg"})});
}

TEST_F(SharedPreferencesUtilTest, AFurtherMemberOfASetLoadsAndIsGoneAfterTheNextSave) {
  // The set's members are in another order than a save writes them, with rating in between. The
  // save below writes title first and knows nothing of rating.
  writeStoreFile(R"({"pkrmapp.photoListKey":["{\"photoPathList\":[\"/p.jpg\"],\"rating\":5,\"title\":\"t\"}"]})");
  const QList<PhotoModelPtr> sets = load();
  expectSameSets(sets, {photoSet("t", {"/p.jpg"})});
  save(sets);
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.photoListKey":["{\"title\":\"t\",\"photoPathList\":[\"/p.jpg\"]}"]})"));
}

TEST_F(SharedPreferencesUtilTest, ABadStoredValueFailsTheWholeLoadEveryTime) {
  for (const QByteArray& value : malformed_stores::badPhotoLists()) {
    SCOPED_TRACE(value.toStdString());
    // New services for each value, so that nothing held from the previous one can answer the load.
    restartAppServices();
    writeStoreFile(R"({"pkrmapp.photoListKey":)" + value + "}");
    // The second attempt runs in the same services: a failed load must not leave a state behind
    // that lets the next one succeed.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const auto outcome = tryLoad();
      EXPECT_TRUE(outcome.failed());
      // An empty list here would look just like a first run.
      EXPECT_FALSE(outcome.value.has_value());
    }
  }
}

// Nested far deeper than any real store: the JSON library would copy or write such a value
// recursively until the stack ran out.
TEST_F(SharedPreferencesUtilTest, ADeeplyNestedStoreFailsEveryLoadAndIsNeverWritten) {
  const int depth = 50000;
  const QByteArray deep = QByteArray(depth, '[') + QByteArray(depth, ']');
  // A sound list of one set, so in the first two cases only the foreign member can make the load
  // fail.
  const QByteArray list = R"("pkrmapp.photoListKey":["{\"title\":\"t\",\"photoPathList\":[]}"])";
  struct Case {
    const char* name;
    QByteArray file;
    bool storeRefused;  // the file itself is refused, so a save fails too
  };
  // In the last case the brackets lie inside a JSON string, so the file itself is shallow and only
  // decoding the set's text meets the depth. That is why its storeRefused is false.
  const Case cases[] = {
      {"deep foreign member before the list", "{\"x\":" + deep + "," + list + "}", true},
      {"deep foreign member after the list", "{" + list + ",\"x\":" + deep + "}", true},
      {"deep value inside a path list",
       R"({"pkrmapp.photoListKey":["{\"title\":\"t\",\"photoPathList\":[\"/a.jpg\",)" + deep + R"(]}"]})",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartAppServices();
    writeStoreFile(c.file);
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_TRUE(tryLoad().failed());
    if (c.storeRefused) {
      EXPECT_TRUE(awaitTask(SharedPreferencesUtil::setPhotoList({photoSet("new", {})})).failed());
      // The refused save must not leave its new list behind for a later load to return.
      EXPECT_TRUE(tryLoad().failed());
    }
    EXPECT_EQ(storeFileBytes(), c.file);
  }
}

// A screen saves and at once opens a fresh list, which loads while the file is still being written.
TEST_F(SharedPreferencesUtilTest, ALoadAfterASaveSeesTheSavedListWhileTheFileIsStillWritten) {
  for (const bool storeMadeFirst : {true, false}) {
    SCOPED_TRACE(storeMadeFirst ? "store already made" : "store still being made");
    restartAppServices();
    // Without this the second round would find the file written by the first.
    QFile::remove(storeFile());
    if (storeMadeFirst) {
      EXPECT_TRUE(load().isEmpty());
    }
    // Both gates close before the calls, so neither the save nor the load can get ahead through a
    // quick disk.
    files->readGate.close();
    files->writeGate.close();

    const PhotoModelPtr saved = photoSet(QStringLiteral("saved"), {QStringLiteral("C:\\a.jpg")});
    auto saving = SharedPreferencesUtil::setPhotoList({saved});
    auto loading = SharedPreferencesUtil::loadPhotoList();
    // The caller keeps the same object, so setPhotoList must have taken the contents, not just the
    // pointer, by the time it returned. The load and the file below both expect "saved".
    saved->title = QStringLiteral("changed after the call");
    files->readGate.open();

    // The write gate is still closed here: a load that waited for the file to be written would not
    // finish.
    const auto loaded = awaitTask(std::move(loading));
    ASSERT_TRUE(loaded.value);
    expectSameSets(*loaded.value, {photoSet(QStringLiteral("saved"), {QStringLiteral("C:\\a.jpg")})});
    EXPECT_TRUE(storeFileBytes().isNull());  // the write is still held back

    files->writeGate.open();
    EXPECT_FALSE(awaitTask(std::move(saving)).failed());
    EXPECT_TRUE(storeFileBytes().contains(R"(\"title\":\"saved\")"));
  }
}

// Saves in quick succession, each encoded off the UI thread while the next is asked for: a load
// sees the save asked for just before it, and the file ends with the last save.
TEST_F(SharedPreferencesUtilTest, LoadsRightAfterSavesOfManySetsSeeThemAndTheLastSaveEndsOnDisk) {
  // Gives a load that runs too early something wrong to return.
  save({photoSet("old", {"/old.jpg"})});
  const QList<PhotoModelPtr> many = manySets(QStringLiteral("many"));
  const QList<PhotoModelPtr> few = {photoSet(QStringLiteral("few"), {QStringLiteral("/few.jpg")})};

  // Nothing is awaited between these seven calls, so later ones are asked for while earlier ones
  // may still be at work. Long and short lists alternate: a save of one set, quick to encode, must
  // not overtake the 400 sets asked for before it.
  auto savingMany = SharedPreferencesUtil::setPhotoList(many);
  auto loadingMany = SharedPreferencesUtil::loadPhotoList();
  auto savingFew = SharedPreferencesUtil::setPhotoList(few);
  auto loadingFew = SharedPreferencesUtil::loadPhotoList();
  auto savingManyAgain = SharedPreferencesUtil::setPhotoList(many);
  auto loadingManyAgain = SharedPreferencesUtil::loadPhotoList();
  auto savingLast = SharedPreferencesUtil::setPhotoList(few);

  const auto loadedMany = awaitTask(std::move(loadingMany));
  ASSERT_TRUE(loadedMany.value);
  expectSameSets(*loadedMany.value, many);
  const auto loadedFew = awaitTask(std::move(loadingFew));
  ASSERT_TRUE(loadedFew.value);
  expectSameSets(*loadedFew.value, few);
  const auto loadedManyAgain = awaitTask(std::move(loadingManyAgain));
  ASSERT_TRUE(loadedManyAgain.value);
  expectSameSets(*loadedManyAgain.value, many);
  // Goes through pointers because a task can be moved but not copied, and an initializer list
  // would copy it.
  for (auto* saving : {&savingMany, &savingFew, &savingManyAgain, &savingLast})
    EXPECT_EQ(awaitTask(std::move(*saving)).value, FileError());

  // A title from the long list here would mean that an earlier save reached the file after the
  // last one.
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.photoListKey":["{\"title\":\"few\",\"photoPathList\":[\"/few.jpg\"]}"]})"));
  restartAppServices();
  expectSameSets(load(), few);
}

}  // namespace
