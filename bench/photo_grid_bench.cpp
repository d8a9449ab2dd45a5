// A grid of 200 large JPEGs (4000×3000) in a 1280×720 window: time to the first screen of tiles,
// time to scroll through them all, and the memory peak meanwhile. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/photo_grid_bench
// The photos (about 1 GB) are made in <temp>/pikarimo_grid_bench and removed at the end;
// pass --keep to keep them for the next run, which then skips the minute it takes to make them.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QWindow>

#include <cstdio>

#include "bench_support.h"
#include "ui/widgets/show_grid.h"
#include "bench_services.h"

namespace {

constexpr int photoCount = 200;

// Notes each paint after which every tile in view shows its photo.
class TimedGrid : public ShowGrid {
 public:
  using ShowGrid::ShowGrid;
  bool settledPaint = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ShowGrid::paintEvent(event);
    const int first = int(verticalScrollBar()->value() / cellSide()) * columns;
    if (!hasPendingTiles() && !photoRect(first).isEmpty()) settledPaint = true;
  }
};

QStringList makePhotos() {
  QDir dir(QDir::temp().filePath("pikarimo_grid_bench"));
  dir.mkpath(".");
  QStringList paths;
  QElapsedTimer made;
  made.start();
  for (int k = 0; k < photoCount; ++k) {
    paths << dir.filePath(QStringLiteral("photo%1.jpg").arg(k, 3, 10, QLatin1Char('0')));
    if (!QFileInfo::exists(paths.last())) bench::photoLike({4000, 3000}, k).save(paths.last(), "JPG", 90);
  }
  qint64 bytes = 0;
  for (const QString& p : paths) bytes += QFileInfo(p).size();
  std::printf("fixture: %d distinct 4000x3000 JPEGs q90, %.0f MB in all (ready in %lld ms)\n", photoCount, bytes / 1e6,
              made.elapsed());
  return paths;
}

bool waitForSettledPaint(TimedGrid& grid) {
  grid.settledPaint = false;
  grid.viewport()->update();
  return bench::spinUntil([&] { return grid.settledPaint; });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::Services appServices;
  const bool keep = app.arguments().contains("--keep");
  const QStringList paths = makePhotos();
  for (const QString& p : paths) bench::dropFromPageCache(p);

  // The grid's share of a 1280×720 window: inside the outer margin, below the header row.
  TimedGrid grid(testContext());
  grid.resize(1254, 620);
  grid.show();
  if (!bench::spinUntil([&] { return grid.windowHandle() && grid.windowHandle()->isExposed(); })) return 1;
  bench::resetPeakMemory();
  const long baseKb = bench::statusKb("VmRSS:");

  QElapsedTimer clock;
  clock.start();
  grid.setPaths(paths);
  if (!waitForSettledPaint(grid)) return 1;
  const double firstScreenMs = clock.nsecsElapsed() / 1e6;

  QScrollBar* bar = grid.verticalScrollBar();
  long peakSampledKb = 0;
  clock.restart();
  int screens = 1;
  while (bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + bar->pageStep());
    if (!waitForSettledPaint(grid)) return 1;
    peakSampledKb = std::max(peakSampledKb, bench::statusKb("VmRSS:"));
    ++screens;
  }
  const double pagedMs = clock.nsecsElapsed() / 1e6;

  // A fling to the end at a slightly narrower width, so no tile is decoded yet for its size:
  // half a screen every frame, then the time until the last screen is complete.
  grid.resize(1240, 620);
  bar->setValue(0);
  if (!waitForSettledPaint(grid)) return 1;
  clock.restart();
  while (bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + bar->pageStep() / 2);
    bench::spinUntil([] { return false; }, 16);
  }
  const double flingMs = clock.nsecsElapsed() / 1e6;
  clock.restart();
  if (!waitForSettledPaint(grid)) return 1;
  const double afterFlingMs = clock.nsecsElapsed() / 1e6;

  std::printf("grid 1254x620, cell 250.8, %d screens of tiles\n", screens);
  std::printf("first screen of tiles painted:        %8.1f ms\n", firstScreenMs);
  std::printf("page by page to the end (each settled):%8.1f ms (%.1f ms a screen)\n", pagedMs, pagedMs / (screens - 1));
  std::printf("fling to the end (1240 wide, not decoded): %.0f ms of flinging, then last screen complete in %.1f ms\n",
              flingMs, afterFlingMs);
  std::printf("memory: RSS before %ld MB, peak while scrolling (VmHWM) %ld MB, RSS at end %ld MB\n", baseKb / 1024,
              bench::statusKb("VmHWM:") / 1024, bench::statusKb("VmRSS:") / 1024);
  if (!keep) QFileInfo(paths.first()).dir().removeRecursively();
  return 0;
}
