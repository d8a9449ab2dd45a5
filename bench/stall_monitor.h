#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace bench {

inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The longest gap between the ticks of a 1 ms timer on the UI thread: whatever keeps the thread
// busy shows up as a gap, which a person sees as a frozen window when it passes a frame (16 ms).
// On a busy machine the scheduler may take the UI thread off its core for a while; the CPU time
// the thread itself spent within the longest gap tells its own work from that.
class StallMonitor {
 public:
  StallMonitor() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double cpu = threadCpuMs();
      longest_ = std::max(longest_, since_.nsecsElapsed() / 1e6);
      longestCpu_ = std::max(longestCpu_, cpu - cpuSince_);
      since_.restart();
      cpuSince_ = cpu;
      ++ticks_;
    });
    since_.start();
    cpuSince_ = threadCpuMs();
    timer_.start(1);
  }
  double longestMs() const { return longest_; }
  double longestCpuMs() const { return longestCpu_; }
  // Ticks so far: waiting for the next one closes the gap that is open.
  int ticks() const { return ticks_; }

 private:
  QTimer timer_;
  QElapsedTimer since_;
  double cpuSince_ = 0;
  double longest_ = 0;
  double longestCpu_ = 0;
  int ticks_ = 0;
};

}  // namespace bench
