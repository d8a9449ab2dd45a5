// CTest labels: text_and_files

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/audio_thread.h"
#include "platform/audio/sound_services.h"
#include "platform/images/image_loader.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/store_fixture.h"
#include "support/test_services.h"
#include "support/wait_for.h"

using namespace std::chrono_literals;

namespace {

class AppServicesTest : public StoreFixture {
 protected:
  // A save of "last" handed to the store's file thread and held there, as on a slow disk.
  void holdASaveAtTheDisk() {
    ASSERT_TRUE(awaitTask(saveList({QStringLiteral("before")})).value == FileError());
    files->writeGate.close();
    PreferencesStore* store = awaitTask(PreferencesStore::instance()).value.value_or(nullptr);
    ASSERT_NE(store, nullptr);
    heldSave.emplace(store->setStringList(QStringLiteral("k"), {QStringLiteral("last")}));
    ASSERT_TRUE(waitFor([&] { return files->writeGate.held() == 1; }, "the save held at the disk"));
  }

  std::optional<QCoro::Task<FileError>> heldSave;
};

TEST_F(AppServicesTest, EndingWithAWriteUnderWayWaitsForItToReachTheDisk) {
  // The write is held on the file thread when the services end.
  ASSERT_NO_FATAL_FAILURE(holdASaveAtTheDisk());
  // The disk answers only once the services are ending: they end their audio thread just before
  // they wait for the store's writes.
  std::thread slowDisk([this, audio = AppServices::current().soundServices().thread] {
    while (!audio->hasEnded()) std::this_thread::yield();
    files->writeGate.open();
  });
  restartAppServices();
  slowDisk.join();
  EXPECT_NE(storeFileBytes().indexOf("\"last\""), -1) << storeFileBytes().toStdString();
}

// A network home that stops answering mid-write must not keep the app from ending.
TEST_F(AppServicesTest, AWriteThatDoesNotEndHoldsUpTheEndOnlyUntilItsBound) {
  restartAppServices({.decoder = {}, .storeWait = 300ms});
  ASSERT_NO_FATAL_FAILURE(holdASaveAtTheDisk());
  ConsoleCapture console;
  restartAppServices();  // would wait for the write for good
  EXPECT_TRUE(console.lines().contains(
      QStringLiteral("The store's writes did not end within 300 ms; the app ends without waiting for them.")))
      << console.lines().join(u'\n').toStdString();
  // The disk answers at last: the write left to the end of the process still lands whole.
  files->writeGate.open();
  EXPECT_TRUE(waitFor([&] { return storeFileBytes().contains("\"last\""); }, "the store file to hold \"last\""));
}

TEST_F(AppServicesTest, NewServicesReadTheStoreFileAgain) {
  writeStoreFile(R"({"pkrmapp.k":["first"]})");
  EXPECT_EQ(awaitTask(loadList()).value, std::optional<std::optional<QStringList>>(QStringList{"first"}));
  writeStoreFile(R"({"pkrmapp.k":["changed on the disk"]})");
  EXPECT_EQ(awaitTask(loadList()).value, std::optional<std::optional<QStringList>>(QStringList{"first"}));
  restartAppServices();
  EXPECT_EQ(awaitTask(loadList()).value,
            std::optional<std::optional<QStringList>>(QStringList{"changed on the disk"}));
}

// Opening a FIFO blocks until someone writes to it, as a file on a hung network share does.
TEST(AppServicesEnd, ADecodeStuckOnAFileDoesNotHoldUpTheEnd) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const auto entered = std::make_shared<std::atomic<bool>>(false);
  restartAppServices({.decoder = [entered](const QString& path, QSize) {
    *entered = true;
    QFile file(path);
    static_cast<void>(file.open(QIODevice::ReadOnly));  // the real decoder refuses anything but a regular file
    return QImage();
  }});
  QCoro::Task<QImage> loading = testContext().images().load(fifo, {100, 100});
  ASSERT_TRUE(waitFor([&] { return entered->load(); }, "the decoder to start on the FIFO"));

  QElapsedTimer took;
  took.start();
  restartAppServices();
  EXPECT_LT(took.elapsed(), 1500);

  // The new services decode as usual; the stuck thread is let go, so no thread outlives the test.
  EXPECT_TRUE(testContext().images().cached(fifo, {100, 100}) == std::nullopt);
  const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ::close(writer);
}

TEST(AppServicesEnd, APlayerKeptPastTheEndFailsCleanly) {
  std::unique_ptr<AudioPlayer> player = testContext().audio().createPlayer(QStringLiteral("kept"));
  restartAppServices();
  const auto played = awaitTask(player->play(QStringLiteral("sounds/po.mp3")));
  ASSERT_TRUE(played.finished);
  EXPECT_TRUE(played.failed());
  EXPECT_TRUE(awaitTask(player->dispose()).finished);
}

TEST(AppServicesEnd, NoneAliveAfterTheEndAndAskingThenEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_TRUE(AppServices::exists());
  EXPECT_DEATH(
      {
        endTestServices();
        if (!AppServices::exists()) AppServices::current();
      },
      "none are alive");
}

}  // namespace
