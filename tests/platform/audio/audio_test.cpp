/*
 * Plays generated and shipped sounds through SdlAudioService and checks when a play finishes, how
 * it fails and what disposing leaves behind. The fixture writes its sound files into a temporary
 * folder that its service reads from. The tests run play() and dispose() as tasks, then ask
 * SDL_mixer itself how many channels are sounding. Where time matters they start a task without
 * awaiting it and move the virtual clock by hand. SDL's audio state belongs to the whole process,
 * so the test of another driver first drops the fixture's service.
 */
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <numbers>

#include "platform/audio/audio.h"
#include "platform/audio/sdl_audio.h"
#include "platform/system/app_services.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/sound_output.h"
#include "support/virtual_clock.h"

using namespace std::chrono_literals;

namespace {

// The pointer must hold an exception, so callers assert that there is an error first. Another type
// of exception gives a fixed text, which then fails the caller's comparison.
QString errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AudioError& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("not an AudioError");
  }
}

// A mono 22.05 kHz tone, so loading also converts to the output format.
void writeTone(const QString& path, std::chrono::milliseconds length) {
  constexpr int rate = 22050;
  // 100 ms gives 2205 frames and 2 s gives 44100. A frame is one 16-bit sample, hence the factor
  // of two in the sizes below.
  const auto frames = static_cast<quint32>(rate * length.count() / 1000);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QDataStream out(&file);
  // QDataStream writes big-endian by default, but a WAV file's numbers are little-endian.
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 36 more header bytes and the samples,
  // so 36 + 4410 = 4446 for the 100 ms tone.
  out << quint32(36 + frames * 2);
  out.writeRawData("WAVEfmt ", 8);
  // The format block: its length of 16 bytes, PCM, one channel, frames per second, bytes per
  // second, bytes per frame and bits per sample.
  out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
      << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(frames * 2);
  // A 440 Hz sine at about a quarter of the 16-bit range.
  for (quint32 i = 0; i < frames; ++i)
    out << qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
}

// The mixer's device is the one SDL reports as playing; pausing it stands for an output that
// stopped taking samples.
void pauseOutput() {
  // An id without an open device reports SDL_AUDIO_STOPPED and is passed over.
  for (SDL_AudioDeviceID id = 1; id < 16; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) SDL_PauseAudioDevice(id, 1);
}

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sounds")));
    writeTone(folder.filePath(QStringLiteral("sounds/long.wav")), 2s);
    writeTone(folder.filePath(QStringLiteral("sounds/short.wav")), 100ms);
    QFile broken(folder.filePath(QStringLiteral("sounds/broken.mp3")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file exists and is named like an MP3, so a play gets past the lookup and fails in
    // decoding.
    broken.write("this is no sound at all, just some text that fills a few hundred bytes. " +
                 QByteArray(400, 'x'));
  }

  VirtualClock clock;  // holds the start timeout back, so a finished play proves the mixer started it
  QTemporaryDir folder;
  // Declared last because it needs the folder's path, and so that it is destroyed while the folder
  // and the clock still exist. It is built before SetUp() writes the sounds.
  std::unique_ptr<SdlAudioService> service = std::make_unique<SdlAudioService>(AppServices::current().soundServices(), folder.path());
};

TEST_F(SdlAudioTest, PlayersAreNamedByTheirIdOrAFreshRandomOne) {
  const auto tick = service->createPlayer(QStringLiteral("2"));
  const auto first = service->createPlayer();
  const auto second = service->createPlayer();
  ASSERT_TRUE(openSoundOutput(*service));
  EXPECT_EQ(tick->playerId(), QStringLiteral("2"));
  EXPECT_FALSE(first->playerId().isEmpty());
  EXPECT_NE(first->playerId(), second->playerId());
  EXPECT_EQ(service->driverName(), QStringLiteral("dummy"));
}

TEST_F(SdlAudioTest, TheOpenOutputLeavesTerminationSignalsToTheSystem) {
  ASSERT_TRUE(openSoundOutput(*service));
  // SDL by default installs handlers of its own for these two signals and turns them into quit
  // events. Passing no new action to sigaction() only reads the current one.
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
  }
}

TEST_F(SdlAudioTest, PlayCompletesOnceTheSoundIsBeingMixed) {
  const auto player = service->createPlayer(QStringLiteral("2"));
  // The 2 s tone is used because it is still sounding when the channels are counted; a channel of
  // -1 counts them all.
  const auto played = awaitTask(player->play(QStringLiteral("sounds/long.wav")));
  ASSERT_TRUE(played.finished);
  EXPECT_FALSE(played.error);
  EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SdlAudioTest, SeveralPlayersSoundAtOnceAndDisposeStopsOnlyItsOwn) {
  const auto a = service->createPlayer();
  const auto b = service->createPlayer();
  ASSERT_TRUE(awaitTask(a->play(QStringLiteral("sounds/long.wav"))).finished);
  ASSERT_TRUE(awaitTask(b->play(QStringLiteral("sounds/long.wav"))).finished);
  EXPECT_EQ(Mix_Playing(-1), 2);

  const auto disposed = awaitTask(a->dispose());
  EXPECT_TRUE(disposed.finished);
  EXPECT_FALSE(disposed.error);
  // One of the two sounds is left, so the dispose stopped a single channel.
  EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SdlAudioTest, ASecondPlayOnASoundingPlayerReplacesItsSound) {
  const auto player = service->createPlayer();
  ASSERT_TRUE(awaitTask(player->play(QStringLiteral("sounds/long.wav"))).finished);
  const auto again = awaitTask(player->play(QStringLiteral("sounds/short.wav")));
  EXPECT_TRUE(again.finished);
  EXPECT_FALSE(again.error);
  // The 100 ms sound may already be over, so 0 is fine too; 2 would mean that the long one went on
  // beside it.
  EXPECT_LE(Mix_Playing(-1), 1);
}

TEST_F(SdlAudioTest, ManyPlayersGetChannelsOfTheirOwnAndGiveThemBack) {
  std::vector<std::unique_ptr<AudioPlayer>> players;
  // SDL_mixer starts with 8 channels, so 20 sounds at once also prove that the service allocates
  // more.
  for (int i = 0; i < 20; ++i) players.push_back(service->createPlayer());
  for (auto& p : players) ASSERT_TRUE(awaitTask(p->play(QStringLiteral("sounds/long.wav"))).finished);
  EXPECT_EQ(Mix_Playing(-1), 20);
  for (auto& p : players) ASSERT_TRUE(awaitTask(p->dispose()).finished);
  EXPECT_EQ(Mix_Playing(-1), 0);
  // Channels given back are used again: 50 ticks need no more than one.
  for (int tick = 0; tick < 50; ++tick) {
    const auto p = service->createPlayer(QStringLiteral("2"));
    ASSERT_TRUE(awaitTask(p->play(QStringLiteral("sounds/short.wav"))).finished);
    ASSERT_TRUE(awaitTask(p->dispose()).finished);
  }
  // Asking for -1 channels changes nothing and returns how many are allocated. If each tick kept
  // its channel, at least 50 would be needed.
  EXPECT_LE(Mix_AllocateChannels(-1), 32);
}

TEST_F(SdlAudioTest, SoundsThatCannotBePlayedFailWithAClearMessage) {
  struct Case {
    QString sound;
    QString message;
  };
  const Case cases[] = {
      {QStringLiteral("sounds/none.mp3"), QStringLiteral("sound \"sounds/none.mp3\" not found")},
      {QStringLiteral("sounds/broken.mp3"), QStringLiteral("sound \"sounds/broken.mp3\" cannot be decoded")},
  };
  const auto player = service->createPlayer();
  for (const Case& c : cases) {
    const auto played = awaitTask(player->play(c.sound));
    ASSERT_TRUE(played.finished) << c.sound.toStdString();
    ASSERT_TRUE(played.error) << c.sound.toStdString();
    // Only the start is compared, so a message may go on with further detail.
    EXPECT_TRUE(errorText(played.error).startsWith(c.message)) << errorText(played.error).toStdString();
  }
  // The player still works after a failed play.
  EXPECT_FALSE(awaitTask(player->play(QStringLiteral("sounds/short.wav"))).error);
}

TEST_F(SdlAudioTest, ADisposedPlayerRefusesToPlay) {
  const auto player = service->createPlayer(QStringLiteral("3"));
  ASSERT_FALSE(awaitTask(player->dispose()).error);
  // Disposing a second time is no error; only a play is refused afterwards.
  EXPECT_FALSE(awaitTask(player->dispose()).error);
  const auto played = awaitTask(player->play(QStringLiteral("sounds/short.wav")));
  ASSERT_TRUE(played.error);
  EXPECT_EQ(errorText(played.error), QStringLiteral("player 3 is disposed"));
}

TEST_F(SdlAudioTest, ADeadOutputDelaysAPlayByTheStartTimeoutOnlyAndSaysSoOnce) {
  ConsoleCapture console;
  const auto player = service->createPlayer();
  ASSERT_FALSE(awaitTask(player->play(QStringLiteral("sounds/short.wav"))).error);  // decoded and open
  pauseOutput();

  for (int attempt = 0; attempt < 2; ++attempt) {
    // The timeout is 500 ms: after 499 ms the play still waits, and one more ends it without an
    // error.
    const auto outcome = startTask(player->play(QStringLiteral("sounds/long.wav")));
    clock.advance(499ms);
    EXPECT_FALSE(outcome->finished);
    clock.advance(1ms);
    EXPECT_TRUE(outcome->finished);
    EXPECT_FALSE(outcome->failed());
  }
  // Two plays of the same sound timed out, but only one line was printed.
  EXPECT_EQ(console.lines(),
            QStringList{QStringLiteral("audio: \"sounds/long.wav\" did not start within 500 ms; going on without it")});
}

TEST_F(SdlAudioTest, PlayersOutlivingTheirPlaysOrTheServiceAreSafe) {
  auto player = service->createPlayer();
  ASSERT_FALSE(awaitTask(player->play(QStringLiteral("sounds/short.wav"))).error);
  pauseOutput();

  // A player dropped while its play waits: the play still ends, without touching the player.
  const auto outcome = startTask(player->play(QStringLiteral("sounds/long.wav")));
  // Dropped without dispose() while the sound is still waiting for the paused output.
  player.reset();
  clock.advance(500ms);
  EXPECT_TRUE(outcome->finished);
  EXPECT_FALSE(outcome->failed());

  // Players that outlive their service: dispose is quiet, play says the output is closed.
  const auto disposing = service->createPlayer();
  const auto playing = service->createPlayer();
  service.reset();
  EXPECT_FALSE(awaitTask(disposing->dispose()).error);
  const auto played = awaitTask(playing->play(QStringLiteral("sounds/short.wav")));
  ASSERT_TRUE(played.error);
  EXPECT_TRUE(errorText(played.error).endsWith(QStringLiteral("the sound output is closed")));
}

TEST_F(SdlAudioTest, CodeResumedByAPlayMayDropItsPlayerAndTheService) {
  auto player = service->createPlayer();
  // Taken beforehand because the order in which arguments are evaluated is not fixed: player could
  // already have been moved from when play() is called on it.
  AudioPlayer* const playing = player.get();
  const auto outcome = awaitTask(
      [](QCoro::Task<> played, std::unique_ptr<AudioPlayer> p, std::unique_ptr<SdlAudioService> s) -> QCoro::Task<> {
        // What follows runs as part of the play's own resumption, so the service must not use the
        // player or itself once it has resumed the waiting code. Both are parameters, so the
        // coroutine's frame keeps them alive until the resets.
        co_await std::move(played);
        p.reset();
        s.reset();
      }(playing->play(QStringLiteral("sounds/short.wav")), std::move(player), std::move(service)));
  EXPECT_TRUE(outcome.finished);
  EXPECT_FALSE(outcome.error);
  QCoreApplication::processEvents();
  // Zero means the audio subsystem was shut down with the service, even though the reset came from
  // code its play resumed.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SdlAudioTest, WithoutAUsableDriverTheGamePlaysSilentlyInRealTime) {
  // The fixture's service goes first, so that the fallback opens an output of its own.
  service.reset();
  ConsoleCapture console;
  const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "no_such_driver");
  SdlAudioService fallback(AppServices::current().soundServices(), folder.path());
  ASSERT_TRUE(openSoundOutput(fallback));  // SDL reads the variable while it opens
  const auto player = fallback.createPlayer();
  qputenv("SDL_AUDIODRIVER", driver);

  EXPECT_EQ(fallback.driverName(), QStringLiteral("dummy"));
  ASSERT_EQ(console.lines().size(), 1);
  // The text between the fixed start and end is the reason for the failure, which is not compared.
  EXPECT_TRUE(console.lines()[0].startsWith(QStringLiteral("audio: cannot open the sound output (")));
  EXPECT_TRUE(console.lines()[0].endsWith(QStringLiteral("); playing silently")));
  const auto played = awaitTask(player->play(QStringLiteral("sounds/short.wav")));
  EXPECT_TRUE(played.finished);
  EXPECT_FALSE(played.error);
}

TEST(SdlAudioAssets, EverySoundOfTheGameDecodesAndTheTickIsShort) {
  // Built without a folder, so the names below are looked up in the service's default place and
  // not among the generated tones.
  SdlAudioService service(AppServices::current().soundServices());
  ASSERT_TRUE(openSoundOutput(service));
  // Mix_Init() returns the formats that are ready as bits, so the MP3 bit is picked out.
  EXPECT_TRUE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3);
  for (const char* sound : {"sounds/camera.mp3", "sounds/po.mp3", "sounds/kime.mp3", "sounds/migoto.mp3",
                            "sounds/zanen.mp3"}) {
    const auto length = awaitTask(service.decode(QString::fromLatin1(sound)));
    EXPECT_FALSE(length.failed()) << sound << ": " << length.errorText().toStdString();
    // A decode without a value counts as 0 and fails here; for the tick's upper limit below, the
    // fallback is 1 s, so that it fails there too.
    EXPECT_GT(length.value.value_or(0us), 0us) << sound;
  }
  // A tick must be over before the roulette disposes of its player 150 ms after starting it.
  EXPECT_LT(awaitTask(service.decode(QStringLiteral("sounds/po.mp3"))).value.value_or(1s), 150ms);
}

}  // namespace
