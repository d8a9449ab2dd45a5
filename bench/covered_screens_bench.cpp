// What screens left beneath the current one cost over an evening: the process's memory and the
// time of one window resize as the stack grows, in a 1920×1080 window offscreen.
//   sets: 新規作成 → back, again and again, over a store of 2,000 sets of 50 photos;
//   play: the slide show (started) → ルーレット画面 (spinning) → back, again and again, over a set of
//         20 photos of 12 MP.
// Every move goes through the real buttons and the navigator's real 300 ms transitions.
//   QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy build/bin/covered_screens_bench [sets|play] [cycles] [--keep]
// Without sets or play it runs both, each in a process of its own so neither's memory counts in
// the other's. The photos are made in <temp>/pikarimo_covered_bench; --keep keeps them.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QWindow>

#include <QCoro/QCoroTask>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench_services.h"
#include "bench_support.h"
#include "my_app.h"
#include "platform/audio/sdl_audio.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"
#include "ui/kit/card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/edit_list.h"
#include "ui/widgets/photo_list.h"
#include "sets/shared_preferences_utils.h"

namespace {

constexpr QSize kWindow(1920, 1080);
constexpr QSize kSmaller(1600, 900);

bool failed(const QString& step) {
  std::printf("FAILED: %s\n", qPrintable(step));
  return false;
}

// Waits for a move to end with `S` on top and ready by `ready`; false, saying which step, after 30 s.
template <class S>
S* arrive(Navigator& nav, const QString& step, const std::function<bool(S*)>& ready = [](S*) { return true; }) {
  S* screen = nullptr;
  const bool ok = bench::spinUntil([&] {
    screen = qobject_cast<S*>(nav.top());
    return screen && !nav.transition() && ready(screen);
  }, 30000);
  if (!ok) failed(step);
  return ok ? screen : nullptr;
}

// Notes each paint of the screen on top, to see when a resize has reached the window.
class PaintWatch : public QObject {
 public:
  QWidget* watched = nullptr;
  bool painted = false;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == watched && event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

struct Memory {
  long rssKb = 0;
  double heapMb = 0;  // what the allocator has handed out and not been given back
};

Memory memoryNow() {
  // Lists let go of on a pool thread are freed a moment later.
  bench::spinUntil([] { return false; }, 300);
  const struct mallinfo2 heap = mallinfo2();
  return {bench::statusKb("VmRSS:"), (heap.uordblks + heap.hblkhd) / 1048576.0};
}

struct Resize {
  double paintedMs = 0;  // the screen on top painted at the new size
  double doneMs = 0;     // and its content back (a set list's cards)
};

// Resizes the window to the smaller size and back, three times, each resize timed from the call
// until the screen on top has been painted at the new size, and until `done` holds; the median
// and the longest of the 6 resizes.
bool timeResizes(Navigator& nav, PaintWatch& watch, const std::function<bool()>& done, Resize& median, Resize& longest) {
  QList<double> painted, finished;
  for (int i = 0; i < 6; ++i) {
    const QSize size = i % 2 ? kWindow : kSmaller;
    watch.watched = nav.top();
    watch.painted = false;
    QElapsedTimer clock;
    clock.start();
    nav.resize(size);
    const QString step = QStringLiteral("a resize to %1×%2 did not reach the screen").arg(size.width()).arg(size.height());
    if (!bench::spinUntil([&] { return nav.top()->size() == size && watch.painted; }, 30000)) return failed(step);
    painted << clock.nsecsElapsed() / 1e6;
    if (!bench::spinUntil(done, 30000)) return failed(step);
    finished << clock.nsecsElapsed() / 1e6;
  }
  median = {bench::median(painted), bench::median(finished)};
  longest = {*std::max_element(painted.cbegin(), painted.cend()), *std::max_element(finished.cbegin(), finished.cend())};
  return true;
}

// Runs `cycle` the given number of times and reports memory after cycles 1, 10, 25, 50, 75 and
// the last, and the resize time after the first and the last; `explain` then weighs what the
// covered screens hold.
int measure(const char* name, Navigator& nav, int cycles, const std::function<bool(int)>& cycle,
            const std::function<bool()>& settled, const std::function<void()>& explain) {
  PaintWatch watch;
  qApp->installEventFilter(&watch);
  const Memory start = memoryNow();
  std::printf("%s: before the first cycle RSS %.1f MB, heap in use %.1f MB, %d screens\n", name, start.rssKb / 1024.0,
              start.heapMb, nav.depth());
  Memory at10{};
  Memory atLast{};  // read right after the last cycle, before its resizes
  QElapsedTimer took;
  took.start();
  for (int c = 1; c <= cycles; ++c) {
    if (!cycle(c)) {
      std::printf("FAILED in cycle %d\n", c);
      return 1;
    }
    if (c == 1 || c == 10 || c == 25 || c == 50 || c == 75 || c == cycles) {
      const Memory m = memoryNow();
      if (c == 10) at10 = m;
      if (c == cycles) atLast = m;
      std::printf("  after cycle %3d: RSS %7.1f MB, heap in use %7.1f MB, %3d screens, %5lld widgets, %ld threads (%.0f s)\n", c,
                  m.rssKb / 1024.0, m.heapMb, nav.depth(), qlonglong(QApplication::allWidgets().size()), bench::statusKb("Threads:"),
                  took.nsecsElapsed() / 1e9);
    }
    if (c == 1 || c == cycles) {
      Resize median, longest;
      if (!timeResizes(nav, watch, settled, median, longest)) return 1;
      std::printf("  one resize after cycle %3d, median of 6 (max): painted at the new size %.1f ms (%.1f), "
                  "content back %.1f ms (%.1f)\n",
                  c, median.paintedMs, longest.paintedMs, median.doneMs, longest.doneMs);
    }
  }
  if (cycles >= 10) {
    // Read right after the cycle, like the reading after cycle 10; the resizes after the last
    // cycle make new window-sized pictures, which the allocator may then keep for later.
    const Memory last = memoryNow();
    std::printf("%s: RSS after cycle %d minus after cycle 10: %+.1f MB (heap in use %+.1f MB); "
                "after its six resizes %+.1f MB (heap in use %+.1f MB)\n",
                name, cycles, (atLast.rssKb - at10.rssKb) / 1024.0, atLast.heapMb - at10.heapMb,
                (last.rssKb - at10.rssKb) / 1024.0, last.heapMb - at10.heapMb);
  }
  // What of the RSS is memory the allocator keeps free for later use rather than memory in use.
  malloc_trim(0);
  std::printf("  RSS after cycle %d once the allocator gives its free memory back: %.1f MB\n", cycles,
              memoryNow().rssKb / 1024.0);
  explain();
  qApp->removeEventFilter(&watch);
  return 0;
}


bool listShown(EditListScreen* screen) { return !screen->list()->isReading() && screen->list()->cardAt(0); }

int setsCycles(Navigator& nav, int cycles) {
  QCoro::waitFor(SharedPreferencesUtil::setPhotoList(bench::manySets(2000, 50)));
  nav.showFirst(new EditListScreen(testContext()));
  if (!arrive<EditListScreen>(nav, QStringLiteral("the set list did not show its 2,000 sets"), listShown)) return 1;
  const auto cycle = [&nav](int) {
    auto* list = qobject_cast<EditListScreen*>(nav.top());
    list->newButton()->click();
    auto* editor = arrive<RegisterScreen>(nav, QStringLiteral("新規作成 did not open the new set's editor"),
                                          [](RegisterScreen* s) { return s->state().photoModelList.has_value(); });
    if (!editor) return false;
    editor->header()->backButton()->click();
    return arrive<EditListScreen>(nav, QStringLiteral("the back arrow did not lead to a set list of 2,000 sets"), listShown) !=
           nullptr;
  };
  const auto settled = [&nav] {
    auto* list = qobject_cast<EditListScreen*>(nav.top());
    return list && listShown(list);
  };
  // Each editor loads the stored sets for its 登録; the heap that letting go of them frees is
  // what the covered editors hold.
  const auto explain = [&nav] {
    const Memory before = memoryNow();
    int editors = 0;
    for (int i = 0; i < nav.depth(); ++i) {
      auto* editor = qobject_cast<RegisterScreen*>(nav.entry(i));
      if (editor && editor->isCovered() && editor->state().photoModelList) {
        editor->state().photoModelList.reset();
        ++editors;
      }
    }
    Memory after = memoryNow();
    const double heapFreed = before.heapMb - after.heapMb;
    // The allocator keeps freed memory for later use; giving it back shows what RSS it was.
    malloc_trim(0);
    after = memoryNow();
    std::printf("  the stored lists loaded by the %d covered editors, let go by the benchmark: heap %.1f MB less "
                "(%.2f MB an editor); RSS %.1f MB less once the allocator gives the freed memory back\n",
                editors, heapFreed, editors ? heapFreed / editors : 0.0,
                (before.rssKb - after.rssKb) / 1024.0);
  };
  return measure("新規作成 → back over 2,000 sets", nav, cycles, cycle, settled, explain);
}

bool photoOnShow(PhotoView* view) { return view->isSettled() && !view->shownImage().isNull(); }

int playCycles(Navigator& nav, int cycles, bool keep) {
  QDir dir(QDir::temp().filePath("pikarimo_covered_bench"));
  dir.mkpath(".");
  QStringList paths;
  for (int k = 0; k < 20; ++k) paths << bench::twelveMegapixelPhoto(dir, k);
  QCoro::waitFor(SharedPreferencesUtil::setPhotoList({std::make_shared<PhotoModel>(QStringLiteral("夏の旅行"), paths)}));

  nav.showFirst(new PhotoListScreen(testContext()));
  auto* chooser = arrive<PhotoListScreen>(nav, QStringLiteral("the set chooser did not show its set"),
                                          [](PhotoListScreen* s) { return s->list()->cardAt(0) != nullptr; });
  if (!chooser) return 1;
  chooser->list()->cardAt(0)->click();
  if (!arrive<SlideScreen>(nav, QStringLiteral("the tap on the set did not open its slide show"))) return 1;

  const auto cycle = [&nav](int) {
    auto* slide = qobject_cast<SlideScreen*>(nav.top());
    slide->startButton()->click();
    if (!bench::spinUntil([&] { return photoOnShow(slide->photoView()); }, 30000))
      return failed(QStringLiteral("スライドスタート did not show the first photo"));
    slide->rouletteButton()->click();
    auto* roulette = arrive<RouletteScreen>(nav, QStringLiteral("ルーレット画面 did not open the roulette"));
    if (!roulette) return false;
    roulette->startStopButton()->click();
    if (!bench::spinUntil([&] { return roulette->state().isPhotoShown && photoOnShow(roulette->photoView()); }, 30000))
      return failed(QStringLiteral("スタート did not show a photo"));
    roulette->header()->backButton()->click();
    return arrive<SlideScreen>(nav, QStringLiteral("the back arrow did not lead to the slide show")) != nullptr;
  };
  // The photos the covered screens still show, by kind of screen, counted once however many
  // share them.
  const auto explain = [&nav] {
    QMap<QString, int> holding;
    QSet<qint64> distinct;
    double bytes = 0;
    for (int i = 0; i < nav.depth() - 1; ++i) {
      QWidget* screen = nav.entry(i);
      for (PhotoView* view : screen->findChildren<PhotoView*>()) {
        if (view->shownImage().isNull()) continue;
        ++holding[QString::fromLatin1(screen->metaObject()->className())];
        if (!distinct.contains(view->shownImage().cacheKey())) bytes += view->shownImage().sizeInBytes();
        distinct.insert(view->shownImage().cacheKey());
      }
    }
    QStringList kinds;
    for (auto it = holding.cbegin(); it != holding.cend(); ++it) kinds << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
    std::printf("  covered screens still holding a decoded photo: %s; %lld distinct pictures, %.1f MB\n",
                kinds.isEmpty() ? "none" : qPrintable(kinds.join(QStringLiteral(", "))), qlonglong(distinct.size()),
                bytes / 1048576.0);
  };
  const int status = measure("slide show → roulette → back", nav, cycles, cycle, [] { return true; }, explain);
  if (!keep) dir.removeRecursively();
  return status;
}

int runPart(int argc, char** argv, const QString& part, int cycles) {
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  bench::Services appServices;
  debug_console::setSink([](const QString&) {});
  MyApp::applyTheme(app);
  AppServices::current().soundOutput().startOpening();
  Navigator nav;
  MyApp::registerRoutes(nav, testContext());
  nav.resize(kWindow);
  nav.show();
  if (!bench::spinUntil([&] { return nav.windowHandle() && nav.windowHandle()->isExposed(); }, 10000)) {
    failed(QStringLiteral("the window was not shown"));
    return 1;
  }
  if (nav.size() != kWindow) {
    failed(QStringLiteral("the window is not 1920×1080"));
    return 1;
  }
  if (part == QLatin1String("sets")) return setsCycles(nav, cycles);
  return playCycles(nav, cycles, app.arguments().contains(QStringLiteral("--keep")));
}

}  // namespace

int main(int argc, char** argv) {
  QString part;
  int cycles = 100;
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "sets") == 0 || qstrcmp(argv[i], "play") == 0) part = QString::fromLatin1(argv[i]);
    else if (std::atoi(argv[i]) > 0) cycles = std::atoi(argv[i]);
  }
  if (!part.isEmpty()) return runPart(argc, argv, part, cycles);

  QCoreApplication core(argc, argv);
  int status = 0;
  for (const char* each : {"sets", "play"}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments = core.arguments().mid(1);
    arguments.prepend(QString::fromLatin1(each));
    child.start(core.applicationFilePath(), arguments);
    // A cycle takes about a second; an hour means something hangs.
    if (!child.waitForFinished(3600 * 1000) || child.exitCode() != 0) {
      std::printf("FAILED: the %s part ended with status %d\n", each, child.exitCode());
      status = 1;
    }
  }
  return status;
}
