// A set editor over 1,000 photos on a file system that takes 200 ms to say whether a file exists,
// as a slow network share does: the longest stall of the UI thread while the editor opens from
// the set list, while the grid scrolls, and while a badge press removes a photo. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/editor_slow_share_bench [runs] [--keep]
// 10 distinct 4000×3000 JPEGs are made in <temp>/pikarimo_slow_share_bench and reached through
// 1,000 links, so every tile has its own path to test and decode; pass --keep to keep them.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWindow>

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench_services.h"
#include "bench_support.h"
#include "my_app.h"
#include "platform/files/file_existence.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"
#include "stall_monitor.h"
#include "edit_grid_support.h"
#include "ui/kit/card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/navigator.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/edit_screen.h"
#include "ui/widgets/edit_list.h"
#include "ui/widgets/edit_grid.h"
#include "sets/shared_preferences_utils.h"

namespace {

constexpr int distinctPhotos = 10;
constexpr int photoCount = 1000;
constexpr std::chrono::milliseconds lookupTime{200};

// The disk's own answer, given only after the share's delay.
class SlowShareExistence final : public FileExistence {
 public:
  bool fileExists(const QString& path) const override {
    ++inFlight;
    std::this_thread::sleep_for(lookupTime);
    const QFileInfo info(path);
    const bool exists = info.exists() && !info.isDir();
    ++answered;
    --inFlight;
    return exists;
  }
  mutable std::atomic<int> inFlight{0};
  mutable std::atomic<int> answered{0};
};


bool allAnswered(const EditGrid& grid) {
  if (grid.madeTiles() == 0) return false;
  const int first = int(grid.verticalScrollBar()->value() / grid.cellSide()) * EditGrid::columns;
  for (int k = first; k < first + grid.madeTiles(); ++k)
    if (grid.tileAt(k) && !grid.tileAt(k)->isAnswered()) return false;
  return true;
}

// One phase's figures: the longest gap of the UI thread's timer, the UI thread's own CPU time in
// a gap, and when the tiles in view had their answers and their pictures.
struct Phase {
  double stallMs = 0;
  double cpuMs = 0;
  double answeredMs = 0;
  double decodedMs = 0;
};

bool failed(const char* step) {
  std::printf("FAILED: %s\n", step);
  return false;
}

// Waits, with the monitor running, for the tiles in view to be answered and then decoded.
bool settle(const EditGrid& grid, const QElapsedTimer& since, Phase& phase, const char* step) {
  if (!bench::spinUntil([&] { return allAnswered(grid); }, 60000)) return failed(step);
  phase.answeredMs = since.nsecsElapsed() / 1e6;
  if (!bench::spinUntil([&] { return bench::screenDecoded(grid); }, 60000)) return failed(step);
  phase.decodedMs = since.nsecsElapsed() / 1e6;
  return true;
}

struct Run {
  Phase open, scroll, remove;
};

bool runOnce(Navigator& nav, Run& run) {
  auto* list = qobject_cast<EditListScreen*>(nav.top());
  if (!list) return failed("the set list is not on top");
  if (!bench::spinUntil([&] { return list->list()->cardAt(0) != nullptr; }, 30000))
    return failed("the set list did not show the set's card");

  // Opening: the tap on the card, the forward move and the first screen of tiles.
  {
    bench::StallMonitor monitor;
    QElapsedTimer since;
    since.start();
    list->list()->cardAt(0)->click();
    auto* editor = qobject_cast<EditScreen*>(nav.top());
    if (!editor) return failed("the tap on the card did not open the editor");
    if (editor->grid()->paths().size() != photoCount) return failed("opening: the editor does not hold the 1,000 stored photos");
    if (!settle(*editor->grid(), since, run.open, "opening: the first screen of tiles was not answered and decoded within 60 s"))
      return false;
    if (!bench::spinUntil([&] { return !nav.transition(); }, 5000)) return failed("opening: the move did not end");
    run.open.stallMs = monitor.longestMs();
    run.open.cpuMs = monitor.longestCpuMs();
  }
  auto* editor = qobject_cast<EditScreen*>(nav.top());
  EditGrid& grid = *editor->grid();

  // Scrolling as a finger's fling does: a quarter row every frame for five screens, then the
  // screen where it stops must get its answers.
  {
    bench::StallMonitor monitor;
    QScrollBar* bar = grid.verticalScrollBar();
    const int target = std::min(bar->maximum(), bar->value() + 5 * bar->pageStep());
    const int step = std::max(1, int(grid.cellSide() / 4));
    QElapsedTimer since;
    since.start();
    while (bar->value() < target) {
      bar->setValue(std::min(target, bar->value() + step));
      bench::spinUntil([] { return false; }, 16);
    }
    QElapsedTimer stopped;
    stopped.start();
    if (!settle(grid, stopped, run.scroll, "scrolling: the screen where the fling stopped was not answered and decoded within 60 s"))
      return false;
    run.scroll.stallMs = monitor.longestMs();
    run.scroll.cpuMs = monitor.longestCpuMs();
  }

  // A press on the first tile's badge in view removes its photo and builds the screen again.
  {
    const int first = int(grid.verticalScrollBar()->value() / grid.cellSide()) * EditGrid::columns;
    EditTile* tile = grid.tileAt(first);
    if (!tile) return failed("removing: no tile at the top of the view");
    const qsizetype before = grid.paths().size();
    bench::StallMonitor monitor;
    QElapsedTimer since;
    since.start();
    tile->badge()->click();
    if (grid.paths().size() != before - 1) return failed("removing: the badge press did not remove the photo");
    if (!settle(grid, since, run.remove, "removing: the rebuilt screen was not answered and decoded within 60 s"))
      return false;
    run.remove.stallMs = monitor.longestMs();
    run.remove.cpuMs = monitor.longestCpuMs();
  }

  // Back to a fresh set list without saving, so the next run opens the same 1,000 photos.
  editor->header()->backButton()->click();
  if (!bench::spinUntil([&] { return qobject_cast<EditListScreen*>(nav.top()) && !nav.transition(); }, 5000))
    return failed("the back arrow did not lead to the set list");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  bench::Services appServices;
  debug_console::setSink([](const QString&) {});
  MyApp::applyTheme(app);
  const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 3;
  const bool keep = app.arguments().contains("--keep");
  const QStringList paths = bench::linkedTwelveMegapixelPhotos(QStringLiteral("pikarimo_slow_share_bench"), photoCount, distinctPhotos);
  for (int k = 0; k < distinctPhotos; ++k) bench::dropFromPageCache(QFileInfo(paths[k]).symLinkTarget());

  QCoro::waitFor(SharedPreferencesUtil::setPhotoList({std::make_shared<PhotoModel>(QStringLiteral("1000枚"), paths)}));
  auto share = std::make_shared<SlowShareExistence>();
  useFileExistence(share);

  int status = 0;
  {
    Navigator nav;
    MyApp::registerRoutes(nav, testContext());
    nav.resize(1280, 720);
    nav.show();
    nav.showFirst(new EditListScreen(testContext()));
    if (!bench::spinUntil([&] { return nav.windowHandle() && nav.windowHandle()->isExposed(); }, 10000)) {
      failed("the window was not shown");
      return 1;
    }
    // The same runs with the disk's own quick answer tell what the slow share adds.
    for (const bool slow : {true, false}) {
      // Tests still asked for tiles scrolled past would hold up the next kind's answers.
      bench::spinUntil([&] { return share->inFlight == 0 && AppServices::current().existenceTests().activeThreadCount() == 0; }, 60000);
      useFileExistence(slow ? std::shared_ptr<const FileExistence>(share) : nullptr);
      const char* kind = slow ? "every existence test 200 ms" : "the disk's own existence test";
      QList<Run> all;
      for (int i = 0; i < runs; ++i) {
        Run run;
        if (!runOnce(nav, run)) {
          std::printf("FAILED in run %d, %s\n", i + 1, kind);
          status = 1;
          break;
        }
        all << run;
        std::printf("run %d, %s: longest stall opening %.1f ms (UI thread busy %.1f), scrolling %.1f ms (%.1f), "
                    "removing %.1f ms (%.1f); tiles answered after %.0f / %.0f / %.0f ms, decoded after %.0f / %.0f / %.0f ms\n",
                    i + 1, kind, run.open.stallMs, run.open.cpuMs, run.scroll.stallMs, run.scroll.cpuMs, run.remove.stallMs,
                    run.remove.cpuMs, run.open.answeredMs, run.scroll.answeredMs, run.remove.answeredMs,
                    run.open.decodedMs, run.scroll.decodedMs, run.remove.decodedMs);
      }
      if (status != 0) break;
      const auto report = [&](const char* what, Phase Run::*phase) {
        QList<double> stalls, cpu;
        for (const Run& r : all) {
          stalls << (r.*phase).stallMs;
          cpu << (r.*phase).cpuMs;
        }
        std::printf("  %s: %.1f ms (max %.1f ms); UI thread busy %.1f ms (max %.1f ms)\n", what, bench::median(stalls),
                    *std::max_element(stalls.cbegin(), stalls.cend()), bench::median(cpu),
                    *std::max_element(cpu.cbegin(), cpu.cend()));
      };
      std::printf("editor over %d photos, %s; longest UI-thread stall, median of %d runs:\n", photoCount, kind, runs);
      report("opening from the set list", &Run::open);
      report("scrolling five screens   ", &Run::scroll);
      report("a badge press removing   ", &Run::remove);
      if (slow) std::printf("  existence tests answered: %d\n", share->answered.load());
    }
    // Tests still asked for tiles scrolled past end on their own; the app need not wait for
    // them, but a clean exit here keeps the figures of one run apart from the next.
    bench::spinUntil([&] { return share->inFlight == 0 && AppServices::current().existenceTests().activeThreadCount() == 0; }, 60000);
    bench::spinUntil([] { return false; }, 100);
  }
  if (!keep) QDir(QFileInfo(paths.first()).path()).removeRecursively();
  return status;
}
