// Runs normal roulette ticks against the real sound output, step for step as the spin loop does
// them, and reports the tick period against its 300 ms design and the play-to-start delay.
// See bench/README.md for running it against a PulseAudio null sink.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "platform/audio/sdl_audio.h"
#include "platform/system/app_services.h"
#include "platform/system/clock.h"
#include "support/sound_output.h"

using namespace std::chrono_literals;

namespace {

constexpr int tickCount = 50;
constexpr Millis d{150};

struct Samples {
  std::vector<double> tickMs, startMs, disposeMs, sleepLateMs;
};

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }
double max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// A freshly connected PulseAudio stream takes one buffer, then may stall for up to about two
// seconds; the app opens its output long before the first roulette tick, so the rhythm is
// measured once sounds start promptly five times in a row (or after ten seconds).
QCoro::Task<> untilOutputFlows(AudioService& service) {
  QElapsedTimer waited;
  waited.start();
  const auto player = service.createPlayer();
  for (int prompt = 0; prompt < 5 && waited.elapsed() < 10'000;) {
    QElapsedTimer start;
    start.start();
    co_await player->play(QStringLiteral("sounds/po.mp3"));
    prompt = start.elapsed() < 20 ? prompt + 1 : 0;
    co_await AppServices::current().clock().sleep(Millis(50));
  }
  co_await player->dispose();
  std::printf("output flowing after %lld ms\n", static_cast<long long>(waited.elapsed()));
}

QCoro::Task<> spin(AudioService& service, Samples& s, bool& failed) {
  co_await untilOutputFlows(service);
  QElapsedTimer timer;
  timer.start();
  auto ms = [&] { return timer.nsecsElapsed() / 1e6; };
  try {
    for (int i = 0; i < tickCount; ++i) {
      const double tickStart = ms();
      const auto player = service.createPlayer(QStringLiteral("2"));
      const double playCall = ms();
      co_await player->play(QStringLiteral("sounds/po.mp3"));
      s.startMs.push_back(ms() - playCall);
      const double firstWait = ms();
      co_await AppServices::current().clock().sleep(d);
      s.sleepLateMs.push_back(ms() - firstWait - d.count());
      const double disposeCall = ms();
      co_await player->dispose();
      s.disposeMs.push_back(ms() - disposeCall);
      const double secondWait = ms();
      co_await AppServices::current().clock().sleep(d);
      s.sleepLateMs.push_back(ms() - secondWait - d.count());
      s.tickMs.push_back(ms() - tickStart);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tick failed: %s\n", e.what());
    failed = true;
  }
  QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  AppServices appServices;
  SdlAudioService service(appServices.soundServices());
  openSoundOutput(service);
  std::printf("audio driver: %s\n", qPrintable(service.driverName()));
  // The app decodes po at its first tick; this keeps that one-off cost out of the rhythm figures.
  const auto poLength = QCoro::waitFor(service.decode(QStringLiteral("sounds/po.mp3")));
  std::printf("po.mp3 decoded: %.1f ms\n", poLength.count() / 1000.0);

  Samples s;
  bool failed = false;
  QTimer::singleShot(0, [&] { spin(service, s, failed); });
  app.exec();
  if (failed || s.tickMs.empty()) return 1;

  const double period = mean(s.tickMs);
  std::printf("%zu normal ticks\n", s.tickMs.size());
  std::printf("tick period: mean %.2f ms, max %.2f ms; mean / 300 ms = %.4f (goal <= 1.02)\n", period,
              max(s.tickMs), period / 300.0);
  std::printf("play call -> playback started: mean %.2f ms, max %.2f ms\n", mean(s.startMs), max(s.startMs));
  if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
    for (double v : s.startMs) std::printf("%.1f ", v);
    std::printf("\n");
  }
  std::printf("dispose: mean %.3f ms, max %.3f ms\n", mean(s.disposeMs), max(s.disposeMs));
  std::printf("150 ms wait overshoot: mean %.2f ms, max %.2f ms\n", mean(s.sleepLateMs), max(s.sleepLateMs));
  return period / 300.0 <= 1.02 ? 0 : 2;
}
