// "読み込む" over folders made to hurt: for each, the time from the chosen folder to the message on
// screen, the longest stall of the UI thread meanwhile, and the peak memory above the idle app; then
// SIGTERM sent while a read-in runs, and the time until the app has ended.
//
//     build/bin/read_in_bench [runs]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

#include <malloc.h>
#include <unistd.h>

#include "bench_services.h"
#include "bench_support.h"
#include "my_app.h"
#include "platform/system/debug_console.h"
#include "platform/system/end_requests.h"
#include "platform/system/file_dialog.h"
#include "stall_monitor.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/widgets/edit_list.h"
#include "sets/transfer/set_folder.h"
#include "sets/transfer/set_read_in.h"

namespace {

// Answers every folder request with the folder of the case at hand. (QCoro's co_return moves
// from a member named in it: a copy is returned.)
class ChosenFolder final : public FileDialog {
 public:
  QString folder;
  QCoro::Task<std::optional<QString>> pickFile(QWidget*, QString, QStringList, QString) override { co_return std::optional<QString>(folder); }
  QCoro::Task<std::optional<QString>> pickFolder(QWidget*) override { co_return std::optional<QString>(folder); }
};

void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
}

QByteArray names(const QByteArray& one, int count) {
  QByteArray list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + one;
  return list;
}

struct Case {
  const char* name;
  std::function<void(const QDir&)> make;
};

DialogCard* messageOn(Navigator& nav) {
  QWidget* top = nav.top();
  return top ? top->findChild<DialogCard*>() : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::Services appServices;
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  debug_console::setSink([](const QString&) {});
  MyApp::applyTheme(app);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  ChosenFolder chosen;
  useFileDialog(&chosen);
  QTemporaryDir folders;

  const QByteArray photo = "\"写真.jpg\"";
  const Case cases[] = {
      {"10 names of \"../\" + 1.5 MB (15 MB)",
       [](const QDir& d) {
         write(d.filePath(set_folder::setFileName),
               "{\"title\":\"x\",\"photoPathList\":[" + names("\"../" + QByteArray(1500000, 'x') + "\"", 10) + "]}");
       }},
      {"a title of 4,000,000 characters",
       [&](const QDir& d) {
         write(d.filePath(set_folder::setFileName), "{\"title\":\"" + QByteArray(4000000, 'T') + "\",\"photoPathList\":[" + photo + "]}");
       }},
      {"10,000 names of 1,500 characters (15 MB)",
       [](const QDir& d) {
         write(d.filePath(set_folder::setFileName),
               "{\"title\":\"x\",\"photoPathList\":[" + names("\"" + QByteArray(1496, 'n') + ".jpg\"", 10000) + "]}");
       }},
      {"a set file of 100 MB",
       [](const QDir& d) { write(d.filePath(set_folder::setFileName), "{\"title\":\"" + QByteArray(100 * 1024 * 1024, 'T') + "\"}"); }},
      {"a sparse set file of 2 GB",
       [](const QDir& d) {
         QFile f(d.filePath(set_folder::setFileName));
         if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(2) << 30)) std::abort();
       }},
      {"a sparse set file of 64 GB",
       [](const QDir& d) {
         QFile f(d.filePath(set_folder::setFileName));
         if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(64) << 30)) std::abort();
       }},
  };

  std::printf("| folder | choice to message on screen | longest UI-thread stall (busy) | peak memory above the idle app |\n");
  std::printf("|---|---|---|---|\n");
  int k = 0;
  for (const Case& c : cases) {
    const QDir dir(folders.filePath(QStringLiteral("作られた フォルダ %1").arg(++k)));
    dir.mkpath(QStringLiteral("."));
    write(dir.filePath(QStringLiteral("写真.jpg")), "jpeg bytes");
    c.make(dir);
    chosen.folder = dir.path();
    QList<double> times, stalls, busy, peaks;
    for (int run = 0; run < runs; ++run) {
      bench::Services::restart();
      useFileDialog(&chosen);
      Navigator nav;
      MyApp::registerRoutes(nav, testContext());
      nav.resize(1280, 720);
      nav.show();
      nav.showFirst(new EditListScreen(testContext()));
      auto* screen = qobject_cast<EditListScreen*>(nav.top());
      bench::spinUntil([&] { return !screen->list()->isReading(); });
      // As the app does once its first screen is painted.
      DialogCard::prepareAhead(&nav);
      bench::spinUntil([] { return false; }, 200);
      // What earlier runs freed goes back to the system, so that the peak counts this run alone.
      ::malloc_trim(0);
      bench::resetPeakMemory();
      const long idleKb = bench::statusKb("VmRSS:");
      bench::StallMonitor monitor;
      QElapsedTimer took;
      took.start();
      screen->readInButton()->click();
      bench::spinUntil([&] { return messageOn(nav) && messageOn(nav)->isVisible(); });
      // Until the message's first frame: the next turns of the event loop paint it.
      bench::spinUntil([] { return false; }, 0);
      times.append(took.nsecsElapsed() / 1e6);

      const int ticks = monitor.ticks();
      bench::spinUntil([&] { return monitor.ticks() > ticks; });
      stalls.append(monitor.longestMs());
      busy.append(monitor.longestCpuMs());
      peaks.append((bench::statusKb("VmHWM:") - idleKb) / 1024.0);
    }
    std::printf("| %s | %.0f ms (max %.0f) | %.1f ms (%.1f ms) (max %.1f) | %.1f MB (max %.1f) |\n", c.name, bench::median(times),
                *std::max_element(times.begin(), times.end()), bench::median(stalls), bench::median(busy),
                *std::max_element(stalls.begin(), stalls.end()), bench::median(peaks), *std::max_element(peaks.begin(), peaks.end()));
    std::fflush(stdout);
  }

  // SIGTERM while the first folder is read: the event loop ends at once, and the app's services
  // end after it as in the app.
  {
    chosen.folder = folders.filePath(QStringLiteral("作られた フォルダ 1"));
    bench::Services::restart();
    useFileDialog(&chosen);
    end_requests::install([](const QString&) { QCoreApplication::quit(); });
    auto nav = std::make_unique<Navigator>();
    MyApp::registerRoutes(*nav, testContext());
    nav->resize(1280, 720);
    nav->show();
    nav->showFirst(new EditListScreen(testContext()));
    auto* screen = qobject_cast<EditListScreen*>(nav->top());
    bench::spinUntil([&] { return !screen->list()->isReading(); });
    screen->readInButton()->click();
    QElapsedTimer took;
    bench::spinUntil([] { return false; }, 20);
    took.start();
    ::kill(::getpid(), SIGTERM);
    app.exec();
    const double quit = took.nsecsElapsed() / 1e6;
    nav.reset();
    bench::Services::restart();
    std::printf("\nSIGTERM 20 ms into the read-in of the first folder: event loop ended after %.0f ms, services ended after %.0f ms\n",
                quit, took.nsecsElapsed() / 1e6);
  }
  useFileDialog(nullptr);
  return 0;
}
