#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/sdl_output.h"

struct Mix_Chunk;

// Completes once, from whichever comes first: the mixer reporting that a sound is being mixed,
// the start timeout, or a failure, which the awaiting play then throws. Awaiting it after
// completion does not suspend.
class StartWait {
 public:
  void complete(std::exception_ptr error = nullptr);
  bool isDone() const { return done_; }

  auto operator co_await() {
    struct Awaiter {
      StartWait* wait;
      bool await_ready() const noexcept { return wait->done_; }
      void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter_ = h; }
      void await_resume() const {
        if (wait->error_) std::rethrow_exception(wait->error_);
      }
    };
    return Awaiter{this};
  }

 private:
  bool done_ = false;
  std::exception_ptr error_;
  std::coroutine_handle<> waiter_;
};

// The mixer channel of one player: none until the output is open and the player first plays.
// Shared with the plays under way, which may outlive the player.
struct MixerChannel {
  int number = -1;
  bool released = false;
};

// The open SDL mixer: the output device, the decoded sounds and the mixer channels of the players.
// Only the UI thread calls it; the output is opened on a thread of its own, and the mixer's audio
// thread reaches it only through queued calls.
class SdlMixer : public std::enable_shared_from_this<SdlMixer> {
 public:
  static constexpr int chunkFrames = 512;  // 256 glitches on a loaded 2-core machine, 1024 adds ~25 ms
  static constexpr std::chrono::milliseconds startTimeout{500};

  // assetFolder holds "sounds/…"; empty means the program's own assets.
  explicit SdlMixer(QString assetFolder, sdl_output::DeviceOpener openDevice = &sdl_output::openDevice);
  ~SdlMixer();
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  // Starts opening the output off the UI thread at the first call; falls back to SDL's dummy
  // driver, then to silence.
  void startOpening();
  // Opens the output and waits until it is open (or known to be silent).
  void open();
  void close();
  bool isOpening() const { return state_ == State::Opening; }
  QString driverName() const;

  // Gives the channel back; a play of it still waiting for the output then ends quietly.
  void releaseChannel(MixerChannel& channel);

  // Starts the sound on the channel, cutting off what it played; while the output is still being
  // opened, the sound waits for it within the start timeout. Throws AudioError.
  std::shared_ptr<StartWait> start(std::shared_ptr<MixerChannel> channel, const QString& soundPath);
  // Decodes the sound once (later calls hit the cache) and returns its length. Throws AudioError.
  std::chrono::microseconds decode(const QString& soundPath);

 private:
  enum class State { Closed, Opening, Open, Silent, ClosedForGood };
  struct Opening;  // shared with the opening thread
  struct WaitingStart {
    std::shared_ptr<MixerChannel> channel;
    QString soundPath;
    std::shared_ptr<StartWait> wait;
  };

  void onOpened();
  void takeOpened(const sdl_output::Opened& opened);
  void startNow(MixerChannel& channel, const QString& soundPath, const std::shared_ptr<StartWait>& wait);
  void scheduleTimeout(const std::shared_ptr<StartWait>& wait, const QString& soundPath);
  Mix_Chunk* chunk(const QString& soundPath);
  QString soundFile(const QString& soundPath) const;
  void onStarted(std::uint64_t token);
  void reportLateStart(const QString& soundPath);

  QString assetFolder_;
  sdl_output::DeviceOpener openDevice_;
  State state_ = State::Closed;
  std::shared_ptr<Opening> opening_;
  std::thread openingThread_;
  std::vector<WaitingStart> waitingStarts_;
  QHash<QString, Mix_Chunk*> chunks_;
  std::vector<int> freeChannels_;
  int channelCount_ = 0;
  std::uint64_t nextToken_ = 0;
  std::unordered_map<std::uint64_t, std::shared_ptr<StartWait>> pending_;
  bool lateStartReported_ = false;
  std::unique_ptr<QObject> relay_;  // receives the other threads' calls on the UI thread

  friend struct StartProbe;
};
