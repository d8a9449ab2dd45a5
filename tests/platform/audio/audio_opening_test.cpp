#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/audio/sdl_audio.h"
#include "platform/audio/sdl_output.h"
#include "platform/system/app_services.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/sound_output.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"

using namespace std::chrono_literals;

namespace {

// A sound output that blocks while it opens, as a hanging sound server does, until the test lets
// it go on to SDL's dummy driver.
struct BlockingOutput {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::atomic<bool> entered = false;
  std::atomic<bool> returned = false;

  void release() {
    const std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }

  static sdl_output::DeviceOpener opener(std::shared_ptr<BlockingOutput> output) {
    return [output] {
      output->entered = true;
      {
        std::unique_lock lock(output->mutex);
        output->changed.wait(lock, [&] { return output->released; });
      }
      const bool opened = sdl_output::openDevice();
      output->returned = true;
      return opened;
    };
  }
};

class AudioOpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sounds")));
    QFile tone(folder.filePath(QStringLiteral("sounds/tone.wav")));
    ASSERT_TRUE(tone.open(QIODevice::WriteOnly));
    // One second of silence, 16-bit mono at 22.05 kHz: long enough to be sounding when checked.
    const quint32 rate = 22050, bytes = rate * 2;
    QDataStream out(&tone);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    tone.write(QByteArray(bytes, '\0'));
  }

  void TearDown() override {
    output->release();
    service.reset();
    // The opening thread closes what it opened when the service went first.
    EXPECT_TRUE(waitFor([&] { return !output->entered || (output->returned && SDL_WasInit(SDL_INIT_AUDIO) == 0); }, "the opening thread to close what it opened"));
  }

  VirtualClock clock;  // holds the start timeout back
  QTemporaryDir folder;
  std::shared_ptr<BlockingOutput> output = std::make_shared<BlockingOutput>();
  std::unique_ptr<SdlAudioService> service =
      std::make_unique<SdlAudioService>(AppServices::current().soundServices(), folder.path(), BlockingOutput::opener(output));
};

TEST_F(AudioOpeningTest, ASoundAskedForWhileTheOutputOpensWaitsForItThenPlays) {
  service->startOpening();
  ASSERT_TRUE(waitFor([&] { return output->entered.load(); }, "the sound output's opening to start"));
  const auto player = service->createPlayer(QStringLiteral("2"));  // returns at once: the UI thread never waits
  const auto played = startTask(player->play(QStringLiteral("sounds/tone.wav")));
  clock.advance(400ms);
  EXPECT_FALSE(played->finished);

  output->release();
  EXPECT_TRUE(waitFor([&] { return played->finished; }, "the sound's play to finish"));
  EXPECT_FALSE(played->error);
  EXPECT_EQ(service->driverName(), QStringLiteral("dummy"));
  EXPECT_EQ(Mix_Playing(-1), 1);  // started by the mixer, not ended by the timeout
}

TEST_F(AudioOpeningTest, AnOutputThatHangsEndsEarlySoundsAtTheStartTimeoutAndNeverHoldsUpClosing) {
  ConsoleCapture console;
  const auto player = service->createPlayer();
  const auto first = startTask(player->play(QStringLiteral("sounds/tone.wav")));
  clock.advance(100ms);
  const auto second = startTask(player->play(QStringLiteral("sounds/tone.wav")));
  clock.advance(399ms);
  EXPECT_FALSE(first->finished);
  clock.advance(1ms);
  EXPECT_TRUE(first->finished);
  EXPECT_FALSE(first->error);
  EXPECT_FALSE(second->finished);
  clock.advance(100ms);
  EXPECT_TRUE(second->finished);
  EXPECT_EQ(console.lines(),
            QStringList{QStringLiteral("audio: \"sounds/tone.wav\" did not start within 500 ms; going on without it")});
  service.reset();  // returns although the output still hangs
  EXPECT_FALSE(output->returned);
}

TEST_F(AudioOpeningTest, ADisposedPlayerWaitingForTheOutputEndsQuietly) {
  const auto player = service->createPlayer();
  const auto played = startTask(player->play(QStringLiteral("sounds/tone.wav")));
  QCoreApplication::processEvents();
  EXPECT_FALSE(played->finished);
  const auto disposed = startTask(player->dispose());
  EXPECT_TRUE(disposed->finished);
  EXPECT_FALSE(disposed->failed());
  output->release();
  EXPECT_TRUE(waitFor([&] { return played->finished; }, "the sound's play to finish"));
  EXPECT_FALSE(played->error);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

// SDL_mixer's device is one for the whole process: a mixer closed while its output still opens
// closes it again before the next mixer opens it.
TEST_F(AudioOpeningTest, AMixerClosedWhileItsOutputOpensLeavesTheDeviceToTheNextOne) {
  service->startOpening();
  ASSERT_TRUE(waitFor([&] { return output->entered.load(); }, "the sound output's opening to start"));
  service.reset();  // returns although the output still hangs
  SdlAudioService next(AppServices::current().soundServices(), folder.path());
  const auto player = next.createPlayer();
  const auto played = startTask(player->play(QStringLiteral("sounds/tone.wav")));
  output->release();
  EXPECT_TRUE(waitFor([&] { return played->finished; }, "the sound's play to finish"));
  EXPECT_FALSE(played->error);
  EXPECT_EQ(next.driverName(), QStringLiteral("dummy"));
  EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(AudioOpeningTest, MixersClosedAsSoonAsTheyStartOpeningEndCleanly) {
  output->release();
  for (int i = 0; i < 20; ++i) {
    SdlAudioService quick(AppServices::current().soundServices(), folder.path());
    quick.startOpening();
    if (i % 2 == 0) QTest::qWait(1);  // some get as far as opening the output
  }
  SdlAudioService last(AppServices::current().soundServices(), folder.path());
  ASSERT_TRUE(openSoundOutput(last));
  EXPECT_EQ(last.driverName(), QStringLiteral("dummy"));
  const auto player = last.createPlayer();
  const auto played = startTask(player->play(QStringLiteral("sounds/tone.wav")));
  EXPECT_TRUE(waitFor([&] { return played->finished; }, "the sound's play to finish"));
  EXPECT_FALSE(played->error);
}

// Without a sound card, ALSA's library writes lines of its own to stderr while SDL probes.
TEST(AudioOutputProbe, LeavesTheConsoleToTheProductsOwnLines) {
  const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "alsa");
  const QByteArray written = stderrWrittenBy([] {
    ConsoleCapture console;
    SdlAudioService service(AppServices::current().soundServices());
    ASSERT_TRUE(openSoundOutput(service));
  });
  qputenv("SDL_AUDIODRIVER", driver);
  EXPECT_EQ(written, QByteArray());
}

}  // namespace
