// A folder of 5,000 photos of 12 MP dropped on a set editor in a 1280×720 window: the time from
// the drop to the first screen of tiles decoded, and the longest stall of the UI thread meanwhile
// (goal under 16 ms). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/folder_drop_bench [runs]
// 24 distinct 4000×3000 JPEGs are made in <temp>/pikarimo_folder_bench/src and reached through
// 5,000 links in <temp>/pikarimo_folder_bench/folder; pass --keep to keep them.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#include "bench_services.h"
#include "bench_support.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"
#include "stall_monitor.h"
#include "edit_grid_support.h"
#include "ui/kit/navigator.h"
#include "ui/screens/edit_screen.h"
#include "ui/widgets/edit_grid.h"

namespace {

constexpr int distinctPhotos = 24;
constexpr int photoCount = 5000;

// Names as a camera gives them, written in shuffled order so the folder is not already sorted.
QString makeFolder() {
  QDir root(QDir::temp().filePath("pikarimo_folder_bench"));
  root.mkpath("src");
  root.mkpath("folder");
  QDir src(root.filePath("src"));
  QDir folder(root.filePath("folder"));
  for (int k = 0; k < photoCount; ++k) {
    const int n = (k * 7919) % photoCount;
    const QString source = bench::twelveMegapixelPhoto(src, n % distinctPhotos);
    const QString link = folder.filePath(QStringLiteral("IMG_%1.JPG").arg(n + 1));
    if (!QFileInfo::exists(link)) QFile::link(source, link);
  }
  return folder.path();
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  bench::Services appServices;
  debug_console::setSink([](const QString&) {});
  const bool keep = app.arguments().contains("--keep");
  const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
  const QString folder = makeFolder();

  Navigator nav;
  nav.resize(1280, 720);
  nav.show();
  if (!bench::spinUntil([&] { return nav.windowHandle() && nav.windowHandle()->isExposed(); })) {
    std::fprintf(stderr, "the window was never shown\n");
    return 1;
  }

  QList<double> listed, shown, stalls, stallsCpu;
  for (int run = 0; run < runs; ++run) {
    // Every run starts from files the kernel has forgotten, as on the evening's first drop.
    for (int i = 0; i < distinctPhotos; ++i) bench::dropFromPageCache(bench::twelveMegapixelPhoto(QDir(folder + "/../src"), i));
    auto* screen = new EditScreen(testContext(), std::make_shared<PhotoModel>(QStringLiteral("bench"), QStringList{}), 0);
    if (run == 0) nav.showFirst(screen);
    else nav.push(screen);
    bench::spinUntil([&] { return !nav.transition() && !screen->state().isLoading(); });
    EditGrid& grid = *screen->grid();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(folder)});

    bench::StallMonitor monitor;
    QElapsedTimer clock;
    clock.start();
    // As the file manager's drag does it: the screen takes the drag on entry, then the drop.
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &enter);
    QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &drop);
    if (!bench::spinUntil([&] { return grid.paths().size() == photoCount; })) {
      std::fprintf(stderr, "the drop added %d photos, not %d\n", int(grid.paths().size()), photoCount);
      return 1;
    }
    listed << clock.nsecsElapsed() / 1e6;
    if (!bench::spinUntil([&] { return bench::screenDecoded(grid); })) {
      std::fprintf(stderr, "the first screen of tiles was never decoded\n");
      return 1;
    }
    shown << clock.nsecsElapsed() / 1e6;
    stalls << monitor.longestMs();
    stallsCpu << monitor.longestCpuMs();
    std::printf("run %d: listed %7.1f ms, tiles on screen %7.1f ms, longest stall %5.1f ms (UI thread CPU %5.1f ms)\n",
                run + 1, listed.last(), shown.last(), stalls.last(), stallsCpu.last());
  }
  std::printf("folder of %d photos (12 MP) dropped on an editor, 1280x720, medians of %d runs:\n", photoCount, runs);
  std::printf("drop to the list shown:         %8.1f ms\n", bench::median(listed));
  std::printf("drop to the tiles on screen:    %8.1f ms\n", bench::median(shown));
  std::printf("longest UI-thread stall:        %8.1f ms (CPU %.1f ms)\n", bench::median(stalls), bench::median(stallsCpu));
  std::printf("worst stall of all runs:        %8.1f ms\n", *std::max_element(stalls.cbegin(), stalls.cend()));
  if (!keep) QDir(QFileInfo(folder).path()).removeRecursively();
  return 0;
}
