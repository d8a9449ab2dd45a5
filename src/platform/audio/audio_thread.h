#pragma once

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The one thread that makes every call into SDL and SDL_mixer, for every mixer of the process,
// one job at a time in the order handed over. SDL_mixer keeps one global device, so with every
// call on one thread a mixer closing and another opening can never overlap, and a sound server
// that hangs holds up only the jobs behind it, never the window.
// The app's services own it; mixers share it, and one that outlives the services finds it ended.
class AudioThread : public std::enable_shared_from_this<AudioThread> {
 public:

  // Queues a job; false once the thread has ended for good, and then the job is dropped.
  bool post(std::function<void()> job);
  // Queues a job and waits until it has run; false when it did not run within the bound (it may
  // still run later) or the thread has ended.
  bool runAndWait(std::function<void()> job, std::chrono::milliseconds bound);
  // Whether the thread has ended for good; jobs already running check it before reporting back.
  bool hasEnded() const;

  // Hands a call to the UI thread, from the audio thread or SDL's mixing thread; dropped once the
  // thread has ended, since nobody is left to hear it.
  template <typename Call>
  void toUi(Call call) {
    const std::lock_guard lock(mutex_);
    if (ended_ || !relay_) return;
    QMetaObject::invokeMethod(relay_.get(), std::move(call), Qt::QueuedConnection);
  }

  // Runs the jobs already queued, then ends the thread. Waits at most `bound`: an opening stuck in
  // a hung sound server must not hold up the end of the process, which then goes on without it.
  // Called on the UI thread, which made it. False when the bound was hit.
  bool end(std::chrono::milliseconds bound);

  // Made on the UI thread, whose event loop then receives what the audio thread reports.
  AudioThread();
  ~AudioThread();
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  bool ended_ = false;
  bool finished_ = false;  // the thread left its loop
  std::thread thread_;
  std::thread::id id_;
  std::unique_ptr<QObject> relay_;  // lives on the UI thread; deleted there by end()
};
