#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/audio/sdl_output.h"
#include "platform/audio/sound_services.h"

class AudioThread;
class Clock;

// Completes once, from whichever comes first: the mixer reporting that a sound is being mixed,
// the start timeout, or a failure, which the awaiting play then throws. Awaiting it after
// completion does not suspend.
class StartWait {
 public:
  void complete(std::exception_ptr error = nullptr);
  bool isDone() const { return done_; }
  // The same, safe to ask from the audio thread.
  bool isSettled() const { return done_.load(); }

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
  std::atomic<bool> done_ = false;
  std::exception_ptr error_;
  std::coroutine_handle<> waiter_;
};

// The mixer channel of one player: none until the output is open and the player first plays.
// Shared with the plays under way, which may outlive the player. The number belongs to the audio
// thread; `released` is set by the UI thread and read there.
struct MixerChannel {
  int number = -1;
  std::atomic<bool> released = false;
};

// The SDL mixer as the UI thread sees it: the decoded sounds and the mixer channels of the
// players live on the audio thread (AudioThread), which makes every SDL call in the order asked
// for; this side keeps the plays waiting to start and hears back through queued calls.
class SdlMixer : public std::enable_shared_from_this<SdlMixer> {
 public:
  static constexpr int chunkFrames = 512;  // 256 glitches on a loaded 2-core machine, 1024 adds ~25 ms
  static constexpr std::chrono::milliseconds startTimeout{500};

  using Services = SoundServices;

  // assetFolder holds "sounds/…"; empty means the program's own assets.
  SdlMixer(Services services, QString assetFolder, sdl_output::DeviceOpener openDevice = &sdl_output::openDevice);
  ~SdlMixer();
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  // Starts opening the output on the audio thread at the first call; falls back to SDL's dummy
  // driver, then to silence.
  void startOpening();
  // Ends every sound and closes the output. Returns at once while the output is still opening:
  // the audio thread closes it once it is open, before any other mixer can open it.
  void close();
  bool isOpening() const { return state_ == State::Opening; }
  QString driverName() const;

  // Gives the channel back; a play of it still waiting for the output then ends quietly. The wait
  // completes once its sound has stopped.
  std::shared_ptr<StartWait> releaseChannel(const std::shared_ptr<MixerChannel>& channel);

  // Starts the sound on the channel, cutting off what it played; while the output is still being
  // opened, the sound waits for it within the start timeout. Failures arrive through the wait.
  std::shared_ptr<StartWait> start(std::shared_ptr<MixerChannel> channel, const QString& soundPath);
  // Decodes the sound once (later calls hit the cache) and returns its length; the output must be
  // open. Throws AudioError.
  QCoro::Task<std::chrono::microseconds> decode(QString soundPath);

  // Ends the sound of every mixer and the audio thread; the end of the app's services calls it.
  // Waits at most `bound`; false when the bound was hit.
  static bool endAll(AudioThread& thread, std::chrono::milliseconds bound);

  // The audio thread's side.
  struct Device;

 private:
  enum class State { Closed, Opening, Open, Silent, ClosedForGood };

  void onOpened();
  void onPlayResult(std::uint64_t token, const QString& error);
  void scheduleTimeout(const std::shared_ptr<StartWait>& wait, const QString& soundPath);
  void onStarted(std::uint64_t token);
  void reportLateStart(const QString& soundPath);

  std::function<Clock&()> clock_;
  State state_ = State::Closed;
  std::shared_ptr<Device> device_;
  QString driverName_;
  std::uint64_t nextToken_ = 0;
  std::unordered_map<std::uint64_t, std::shared_ptr<StartWait>> pending_;
  bool lateStartReported_ = false;

  friend struct StartProbe;
};
