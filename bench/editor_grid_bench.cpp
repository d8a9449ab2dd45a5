// A set editor holding 1,000 photos of 12 MP in a 1280×720 window: time to the first screen of
// tiles, time of one redraw after a photo is added (the existence tests of the tiles in view
// included), and the memory peak while scrolling to the end. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/editor_grid_bench
// 24 distinct 4000×3000 JPEGs are made in <temp>/pikarimo_editor_bench and reached through
// 1,000 links, so every path is its own file to test and decode; pass --keep to keep them.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

#include "bench_services.h"
#include "bench_support.h"
#include "platform/system/app_services.h"
#include "edit_grid_support.h"
#include "ui/kit/navigator.h"
#include "ui/screens/edit_screen.h"
#include "ui/widgets/edit_grid.h"

namespace {

constexpr int distinctPhotos = 24;
constexpr int photoCount = 1000;


}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  bench::Services appServices;
  const bool keep = app.arguments().contains("--keep");
  const QStringList paths = bench::linkedTwelveMegapixelPhotos(QStringLiteral("pikarimo_editor_bench"), photoCount, distinctPhotos);
  for (const QString& p : paths) bench::dropFromPageCache(QFileInfo(p).symLinkTarget());

  Navigator nav;
  nav.resize(1280, 720);
  nav.show();
  if (!bench::spinUntil([&] { return nav.windowHandle() && nav.windowHandle()->isExposed(); })) return 1;
  bench::resetPeakMemory();
  const long baseKb = bench::statusKb("VmRSS:");

  QElapsedTimer clock;
  clock.start();
  auto* screen = new EditScreen(testContext(), std::make_shared<PhotoModel>(QStringLiteral("bench"), paths), 0);
  nav.showFirst(screen);
  EditGrid& grid = *screen->grid();
  if (!bench::spinUntil([&] { return bench::screenDecoded(grid); })) return 1;
  const double firstScreenMs = clock.nsecsElapsed() / 1e6;

  // One added photo: the whole screen is built again, with an existence test per tile in view.
  QList<double> redraws;
  for (int i = 0; i < 15; ++i) {
    const quint64 before = grid.tilesMadeSoFar();
    clock.restart();
    screen->editState().appendPhotos({paths[i]});
    redraws << clock.nsecsElapsed() / 1e6;
    if (grid.tilesMadeSoFar() == before) return 1;
    bench::spinUntil([&] { return bench::screenDecoded(grid); });
  }

  QScrollBar* bar = grid.verticalScrollBar();
  int screens = 1;
  clock.restart();
  while (bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + bar->pageStep());
    if (!bench::spinUntil([&] { return bench::screenDecoded(grid); })) return 1;
    ++screens;
  }
  const double scrollMs = clock.nsecsElapsed() / 1e6;

  std::printf("editor 1280x720, %d photos (12 MP), %d tiles in view, %d screens\n", int(grid.paths().size()),
              grid.madeTiles(), screens);
  std::printf("first screen of tiles decoded:        %8.1f ms\n", firstScreenMs);
  std::printf("redraw after adding a photo (median): %8.2f ms (max %.2f)\n", bench::median(redraws),
              *std::max_element(redraws.cbegin(), redraws.cend()));
  std::printf("page by page to the end:              %8.1f ms (%.1f ms a screen)\n", scrollMs, scrollMs / (screens - 1));
  std::printf("memory: RSS before %ld MB, peak (VmHWM) %ld MB, RSS at end %ld MB\n", baseKb / 1024,
              bench::statusKb("VmHWM:") / 1024, bench::statusKb("VmRSS:") / 1024);
  if (!keep) QDir(QFileInfo(paths.first()).path()).removeRecursively();
  return 0;
}
