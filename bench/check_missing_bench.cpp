// Time from a tap on a set card to its slide show on screen, for a set of 1,000 photo files that
// all exist on local disk; the missing-photo check tests them one by one first. Run offscreen,
// with the console lines going where the app's would:
//   QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy build/bin/check_missing_bench [runs] [folder] 2>/dev/null
// The photos are made in [folder] (default: a temporary folder). As root it also measures with
// the kernel's cached directory entries dropped before each tap.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "bench_services.h"
#include "bench_support.h"
#include "my_app.h"
#include "platform/audio/sdl_audio.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"
#include "ui/kit/card.h"
#include "ui/kit/navigator.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_list.h"
#include "sets/shared_preferences_utils.h"

namespace {

constexpr int kPhotos = 1000;

// Notes the first paint of any slide show, which is when it first shows in the window.
class FirstPaint : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && qobject_cast<SlideScreen*>(watched)) painted = true;
    return false;
  }
};

bool dropDirectoryCaches() {
  QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
  if (!drop.open(QIODevice::WriteOnly)) return false;
  ::sync();
  return drop.write("2") == 1;
}

struct Tap {
  double checkedMs = -1;  // the slide show is on top of the stack
  double paintedMs = -1;  // its first frame is painted
};

// With `skipMove` the forward move ends as soon as the slide show is pushed, which leaves out the
// wait for the move's first frame.
Tap tapOnce(Navigator& nav, FirstPaint& paint, bool cold, bool skipMove = false) {
  nav.showFirst(new PhotoListScreen(testContext()));
  auto* chooser = qobject_cast<PhotoListScreen*>(nav.top());
  if (!bench::spinUntil([&] { return chooser->list()->cardAt(0) != nullptr; })) return {};
  if (cold && !dropDirectoryCaches()) return {};
  paint.painted = false;
  Tap tap;
  QElapsedTimer clock;
  clock.start();
  chooser->list()->cardAt(0)->click();
  if (!bench::spinUntil([&] { return qobject_cast<SlideScreen*>(nav.top()) != nullptr; })) return {};
  tap.checkedMs = clock.nsecsElapsed() / 1e6;
  if (skipMove) nav.finishTransition();
  if (!bench::spinUntil([&] { return paint.painted; })) return {};
  tap.paintedMs = clock.nsecsElapsed() / 1e6;
  nav.finishTransition();
  return tap;
}

void report(const char* name, const QList<Tap>& taps) {
  QList<double> checked, painted;
  for (const Tap& t : taps) {
    if (t.paintedMs < 0) {
      std::printf("%s: a tap did not reach the slide show\n", name);
      return;
    }
    checked << t.checkedMs;
    painted << t.paintedMs;
  }
  std::sort(painted.begin(), painted.end());
  std::printf("%-28s check done %7.1f ms   on screen %7.1f ms (%.1f-%.1f)   median of %lld\n", name,
              bench::median(checked), bench::median(painted), painted.first(), painted.last(),
              qlonglong(taps.size()));
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  bench::Services appServices;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  QTemporaryDir tempPhotos;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tempPhotos.path();
  MyApp::applyTheme(app);
  AppServices::current().soundOutput().startOpening();

  QStringList paths;
  for (int i = 0; i < kPhotos; ++i) {
    paths << QFileInfo(folder + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'))).absoluteFilePath();
    QFile photo(paths.last());
    if (!photo.open(QIODevice::WriteOnly) || photo.write("x") != 1) {
      std::printf("cannot write %s\n", qPrintable(paths.last()));
      return 1;
    }
  }
  bool saved = false;
  [](QStringList paths, bool& saved) -> QCoro::Task<> {
    QList<PhotoModelPtr> sets{std::make_shared<PhotoModel>(QStringLiteral("1000枚"), paths)};
    auto saving = SharedPreferencesUtil::setPhotoList(sets);
    co_await std::move(saving);
    saved = true;
  }(paths, saved);
  if (!bench::spinUntil([&] { return saved; })) return 1;

  // The floor: the same tests, one after another, on the UI thread.
  QElapsedTimer plain;
  plain.start();
  int found = 0;
  for (const QString& p : std::as_const(paths)) found += QFileInfo(p).isFile();
  std::printf("1,000 stats in a plain loop: %.2f ms (%d found)\n", plain.nsecsElapsed() / 1e6, found);

  // The check by itself, without the chooser or the slide show; then without writing its 1,000
  // console lines, which shows what of it the console takes.
  const PhotoList checker(testContext(), {});
  const auto checkAlone = [&]() -> double {
    QList<double> alone;
    for (int i = 0; i < runs; ++i) {
      bool done = false;
      QElapsedTimer clock;
      clock.start();
      [](const PhotoList& list, PhotoModelPtr set, bool& done) -> QCoro::Task<> {
        QCoro::Task<bool> checking = list.checkMissingPath(set);
        co_await std::move(checking);
        done = true;
      }(checker, std::make_shared<PhotoModel>(QString(), paths), done);
      if (!bench::spinUntil([&] { return done; })) return -1;
      alone << clock.nsecsElapsed() / 1e6;
    }
    return bench::median(alone);
  };
  const double alone = checkAlone();
  debug_console::setSink([](const QString&) {});
  const double quietConsole = checkAlone();
  debug_console::setSink({});
  if (alone < 0 || quietConsole < 0) {
    std::printf("checkMissingPath did not finish within 60 s\n");
    return 1;
  }
  std::printf("checkMissingPath alone: %.1f ms, without writing its console lines %.1f ms, median of %d\n", alone,
              quietConsole, runs);

  Navigator nav;
  MyApp::registerRoutes(nav, testContext());
  nav.resize(1280, 720);
  nav.show();
  FirstPaint paint;
  app.installEventFilter(&paint);
  tapOnce(nav, paint, false);  // warms up fonts, the store and the worker thread

  QList<Tap> warm;
  for (int i = 0; i < runs; ++i) warm << tapOnce(nav, paint, false);
  report("directory entries cached", warm);
  QList<Tap> skipped;
  for (int i = 0; i < runs; ++i) skipped << tapOnce(nav, paint, false, true);
  report("cached, move skipped", skipped);
  if (dropDirectoryCaches()) {
    QList<Tap> cold;
    for (int i = 0; i < runs; ++i) cold << tapOnce(nav, paint, true);
    report("directory entries dropped", cold);
  }
  return 0;
}
