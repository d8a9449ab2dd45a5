// Cold start: process start to the first painted home screen, against a bare Qt window built
// the same way, measured in one run. Each start is a fresh child process; the parent reports
// the median of several starts of each kind.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "my_app.h"
#include "sets/host_sets.h"
#include "platform/system/app_services.h"
#include "ui/kit/navigator.h"

namespace {

// Quits the process at the first paint of the watched widget.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
    return false;
  }
};

int child(int argc, char** argv, bool app) {
  QApplication qapp(argc, argv);
  AppServices appServices;
  HostSets sets(appServices);
  FirstPaint watch;
  QWidget* window = nullptr;
  if (app) {
    window = MyApp::start(qapp, appServices, sets);
    Navigator* nav = window->findChild<Navigator*>();
    nav->top()->installEventFilter(&watch);
  } else {
    window = new QWidget;
    window->resize(1280, 720);
    window->installEventFilter(&watch);
    window->show();
  }
  return qapp.exec();
}

double medianMs(const char* self, const char* mode, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QString::fromLocal8Bit(self), {QString::fromLatin1(mode)});
    p.waitForFinished(30000);
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (qstrcmp(argv[1], "app") == 0 || qstrcmp(argv[1], "bare") == 0))
    return child(argc, argv, qstrcmp(argv[1], "app") == 0);
  QCoreApplication core(argc, argv);
  const int runs = 15;
  medianMs(argv[0], "bare", 2);  // warm the file cache for both
  medianMs(argv[0], "app", 2);
  const double bare = medianMs(argv[0], "bare", runs);
  const double app = medianMs(argv[0], "app", runs);
  std::printf("platform %s, median of %d starts each\n", qgetenv("QT_QPA_PLATFORM").constData(), runs);
  std::printf("bare Qt window to first paint: %.1f ms\n", bare);
  std::printf("app to first painted home screen: %.1f ms\n", app);
  return 0;
}
