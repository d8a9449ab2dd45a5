// The longest stall of the UI thread while a set list opens over a 60 MB store, and while a set
// list of 1,000 sets of 50 photos is resized. A 1 ms timer on the UI thread notes the longest gap
// between its ticks: whatever keeps the thread busy (reading, decoding, building cards, painting)
// shows up as a gap, which a person sees as a frozen window when it passes a frame (16 ms).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <ctime>

#include "bench_services.h"
#include "bench_support.h"
#include "my_app.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"
#include "stall_monitor.h"
#include "ui/kit/navigator.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/widgets/edit_list.h"
#include "sets/shared_preferences_utils.h"

namespace {


// Saves the sets, then forgets the store so that the next load reads the file as at a new start.
void storeSets(int count, int photos) {
  bench::Services::restart();
  QCoro::waitFor(SharedPreferencesUtil::setPhotoList(bench::manySets(count, photos)));
  PreferencesStore::waitForWrites();
  bench::Services::restart();
}

EditList* openList(Navigator& nav) {
  nav.pushNamed(QStringLiteral("edit_list_screen"));
  auto* screen = qobject_cast<EditListScreen*>(nav.top());
  bench::spinUntil([&] { return !screen->list()->isReading() && !nav.transition(); });
  return screen->list();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::Services appServices;
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  debug_console::setSink([](const QString&) {});
  MyApp::applyTheme(app);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;

  QList<double> opening, openingCpu, resizing, resizingCpu, saving, savingCpu, savingCall;
  {
    // 1,200 sets of 500 photos: a 60 MB store file, read afresh at every opening.
    storeSets(1200, 500);
    Navigator nav;
    MyApp::registerRoutes(nav, testContext());
    nav.resize(1280, 720);
    nav.show();
    nav.showFirst(new HomeScreen(testContext()));
    bench::spinUntil([] { return false; }, 300);
    for (int run = 0; run < runs; ++run) {
      bench::Services::restart();
      QElapsedTimer took;
      took.start();
      bench::StallMonitor monitor;
      const EditList* list = openList(nav);
      opening.append(monitor.longestMs());
      openingCpu.append(monitor.longestCpuMs());
      std::printf("open over 60 MB: longest stall %.1f ms (UI thread busy %.1f ms of it), cards after %.0f ms, %lld sets\n",
                  monitor.longestMs(), monitor.longestCpuMs(), took.nsecsElapsed() / 1e6,
                  static_cast<long long>(list->sets() ? list->sets()->size() : -1));
    }
    // Saving the whole 60 MB list again, as "登録" does: the store is in memory already.
    const QList<PhotoModelPtr> all = QCoro::waitFor(SharedPreferencesUtil::loadPhotoList());
    for (int run = 0; run < runs; ++run) {
      bench::spinUntil([] { return false; }, 100);
      bench::StallMonitor monitor;
      QElapsedTimer call;
      call.start();
      auto save = SharedPreferencesUtil::setPhotoList(all);
      savingCall.append(call.nsecsElapsed() / 1e6);
      bench::spinUntil([&] { return save.isReady(); }, 60000);
      saving.append(monitor.longestMs());
      savingCpu.append(monitor.longestCpuMs());
    }
  }
  {
    storeSets(1000, 50);
    Navigator nav;
    MyApp::registerRoutes(nav, testContext());
    nav.resize(1280, 720);
    nav.show();
    nav.showFirst(new HomeScreen(testContext()));
    EditList* list = openList(nav);
    for (int run = 0; run < runs * 4; ++run) {
      bench::StallMonitor monitor;
      nav.resize(run % 2 ? QSize(1280, 720) : QSize(1100, 640));
      bench::spinUntil([&] { return !list->isReading(); });
      bench::spinUntil([] { return false; }, 20);
      resizing.append(monitor.longestMs());
      resizingCpu.append(monitor.longestCpuMs());
    }
  }
  const auto report = [](const char* what, const QList<double>& wall, const QList<double>& cpu) {
    std::printf("  %s: %.1f ms (max %.1f ms); UI thread busy %.1f ms (max %.1f ms)\n", what, bench::median(wall),
                *std::max_element(wall.begin(), wall.end()), bench::median(cpu), *std::max_element(cpu.begin(), cpu.end()));
  };
  std::printf("longest UI-thread stall, median of %d runs:\n", runs);
  report("set list opening over a 60 MB store", opening, openingCpu);
  report("resize over 1,000 sets x 50 photos ", resizing, resizingCpu);
  report("saving over a 60 MB store          ", saving, savingCpu);
  std::printf("  of which the save call itself: %.1f ms (max %.1f ms)\n", bench::median(savingCall),
              *std::max_element(savingCall.begin(), savingCall.end()));
  return 0;
}
