#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

// Completes once, from whichever comes first: the mixer reporting that a sound is being mixed,
// or the start timeout. Awaiting it after completion does not suspend.
class StartWait {
 public:
  void complete();
  bool isDone() const { return done_; }

  auto operator co_await() {
    struct Awaiter {
      StartWait* wait;
      bool await_ready() const noexcept { return wait->done_; }
      void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter_ = h; }
      void await_resume() const noexcept {}
    };
    return Awaiter{this};
  }

 private:
  bool done_ = false;
  std::coroutine_handle<> waiter_;
};

// The open SDL mixer: the output device, the decoded sounds and the mixer channels of the players.
// Only the UI thread calls it; the mixer's audio thread reaches it only through queued calls.
class SdlMixer : public std::enable_shared_from_this<SdlMixer> {
 public:
  static constexpr int chunkFrames = 512;  // 256 glitches on a loaded 2-core machine, 1024 adds ~25 ms
  static constexpr std::chrono::milliseconds startTimeout{500};

  // assetFolder holds "sounds/…"; empty means the program's own assets.
  explicit SdlMixer(QString assetFolder);
  ~SdlMixer();
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  // Opens the output at the first call; falls back to SDL's dummy driver, then to silence.
  void open();
  void close();
  QString driverName() const;

  // A channel of its own for one player; -1 while silent.
  int acquireChannel();
  void releaseChannel(int channel);

  // Starts the sound on the channel, cutting off what it played. Throws AudioError.
  std::shared_ptr<StartWait> start(int channel, const QString& soundPath);
  // Decodes the sound once (later calls hit the cache) and returns its length. Throws AudioError.
  std::chrono::microseconds decode(const QString& soundPath);

 private:
  enum class State { Closed, Open, Silent, ClosedForGood };
  bool openDevice();
  Mix_Chunk* chunk(const QString& soundPath);
  QString soundFile(const QString& soundPath) const;
  void onStarted(std::uint64_t token);
  void reportLateStart(const QString& soundPath);

  QString assetFolder_;
  State state_ = State::Closed;
  QHash<QString, Mix_Chunk*> chunks_;
  std::vector<int> freeChannels_;
  int channelCount_ = 0;
  std::uint64_t nextToken_ = 0;
  std::unordered_map<std::uint64_t, std::shared_ptr<StartWait>> pending_;
  bool lateStartReported_ = false;
  std::unique_ptr<QObject> relay_;  // receives the audio thread's "started" calls on the UI thread

  friend struct StartProbe;
};
