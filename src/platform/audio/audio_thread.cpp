#include "platform/audio/audio_thread.h"

#include <memory>

#include "platform/audio/sdl_output.h"

AudioThread::AudioThread() : relay_(std::make_unique<QObject>()) {}

// Reached once nothing shares the object any more; a thread left running by end() holds a share,
// so here the thread has ended or never started.
AudioThread::~AudioThread() { end(std::chrono::milliseconds(2000)); }

bool AudioThread::post(std::function<void()> job) {
  const std::lock_guard lock(mutex_);
  if (ending_ || ended_) return false;
  if (!thread_.joinable()) {
    // The thread holds a share: one cut off by end() may still return from its job later.
    thread_ = std::thread([self = shared_from_this()] { self->run(); });
    id_ = thread_.get_id();
  }
  jobs_.push_back(std::move(job));
  changed_.notify_all();
  return true;
}

bool AudioThread::runAndWait(std::function<void()> job, std::chrono::milliseconds bound) {
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };
  const auto done = std::make_shared<Done>();
  const bool queued = post([done, job = std::move(job)] {
    job();
    const std::lock_guard lock(done->mutex);
    done->done = true;
    done->changed.notify_all();
  });
  if (!queued) return false;
  std::unique_lock lock(done->mutex);
  return done->changed.wait_for(lock, bound, [&] { return done->done; });
}

bool AudioThread::hasEnded() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

void AudioThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !jobs_.empty() || ending_; });
    if (jobs_.empty()) break;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what the job held goes now, on this thread
    lock.lock();
  }
  finished_ = true;
  changed_.notify_all();
  lock.unlock();
  sdl_output::endThread();
}

bool AudioThread::end(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  // Queued calls not yet delivered go with it; a job returning late finds ended_ and reports nothing.
  std::unique_ptr<QObject> relay = std::move(relay_);
  if (!thread_.joinable()) {
    ended_ = true;
    return true;
  }
  ending_ = true;
  changed_.notify_all();
  const bool finished = changed_.wait_for(lock, bound, [this] { return finished_; });
  ended_ = true;
  std::thread thread = std::move(thread_);
  lock.unlock();
  if (finished) {
    thread.join();
  } else {
    // Only a hung sound server gets here, at the very end of the process: the job it is stuck in
    // sees hasEnded() when it returns and reports nothing back.
    thread.detach();
  }
  return finished;
}
