// Loading and saving a large list of photo sets: 1,000 sets of 50 photos each.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "bench_services.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"
#include "sets/shared_preferences_utils.h"

namespace {

// Gives 50,000 paths in all, with backslashes and Japanese text in the paths and double quotes in
// the titles. Photo 7 of set 3 ends in set3\IMG_0007.jpg, as the photo number is padded to four
// digits.
QList<PhotoModelPtr> manySets() {
  QList<PhotoModelPtr> sets;
  for (int s = 0; s < 1000; ++s) {
    QStringList paths;
    for (int p = 0; p < 50; ++p)
      paths.append(QStringLiteral("C:\\Users\\hanako\\Pictures\\2024\\夏休み\\set%1\\IMG_%2.jpg").arg(s).arg(p, 4, 10, QLatin1Char('0')));
    sets.append(std::make_shared<PhotoModel>(QStringLiteral("セット %1 \"お気に入り\"").arg(s), paths));
  }
  return sets;
}

// Restarts the services and waits until the list is saved, so each benchmark begins from the same
// stored sets. The calls stand before the timed loops and are not counted.
void prepareStore() {
  bench::Services::restart();
  QCoro::waitFor(SharedPreferencesUtil::setPhotoList(manySets()));
}

void loadAfterFirstRead(benchmark::State& state) {
  prepareStore();
  // This load is not timed: it takes the first read, so the loop measures only the loads that
  // follow it.
  QCoro::waitFor(SharedPreferencesUtil::loadPhotoList());
  for (auto _ : state) {
    QList<PhotoModelPtr> sets = QCoro::waitFor(SharedPreferencesUtil::loadPhotoList());
    benchmark::DoNotOptimize(sets.size());
  }
}

void firstLoadReadingTheFile(benchmark::State& state) {
  prepareStore();
  for (auto _ : state) {
    // Restarting in every iteration makes each load a first one again. The restart lies inside the
    // timed loop, so its cost is part of the figure.
    bench::Services::restart();
    QList<PhotoModelPtr> sets = QCoro::waitFor(SharedPreferencesUtil::loadPhotoList());
    benchmark::DoNotOptimize(sets.size());
  }
}

// The part the screen waits for: the memory copy changes and the write is handed over.
void saveUntilHandedOver(benchmark::State& state) {
  prepareStore();
  const QList<PhotoModelPtr> sets = manySets();
  for (auto _ : state) {
    // The call runs as far as the task's first suspension before it returns, and that is the part
    // timed. The clock is paused while the rest finishes, so no iteration starts with the previous
    // save still under way.
    auto saving = SharedPreferencesUtil::setPhotoList(sets);
    state.PauseTiming();
    QCoro::waitFor(saving);
    state.ResumeTiming();
  }
}

// The whole save, until the file is on the disk.
void saveUntilWritten(benchmark::State& state) {
  prepareStore();
  const QList<PhotoModelPtr> sets = manySets();
  for (auto _ : state) QCoro::waitFor(SharedPreferencesUtil::setPhotoList(sets));
}

BENCHMARK(loadAfterFirstRead)->Unit(benchmark::kMillisecond);
BENCHMARK(firstLoadReadingTheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(saveUntilHandedOver)->Unit(benchmark::kMillisecond);
BENCHMARK(saveUntilWritten)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::Services appServices;
  QTemporaryDir dataHome;
  // Set before the benchmarks run, as each of them restarts the services and saves its sets.
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  debug_console::setSink([](const QString&) {});

  // Initialize takes the library's own flags out of argv, so whatever is left over is unknown and
  // ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
