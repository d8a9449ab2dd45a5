// Writing a set of 12 MP photos out, with its progress card over a 1280×720 window, against a
// plain `cp -r` of the same files to the same disk (goal: within 1.2×), and the longest stall of
// the UI thread meanwhile (goal under 16 ms). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/set_write_out_bench [photos] [runs]
// The photos are real files (copies of 8 distinct 4000×3000 JPEGs, about 5 MB each) in
// <temp>/pikarimo_write_out_bench/src_<photos>, kept for later runs; the written copies are removed.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_services.h"
#include "bench_support.h"
#include "my_app.h"
#include "platform/system/debug_console.h"
#include "stall_monitor.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/navigator.h"
#include "ui/screens/editor/write_out_card.h"
#include "ui/screens/home_screen.h"
#include "sets/transfer/set_write_out.h"

namespace {

constexpr int distinctPhotos = 8;

QStringList makeSource(const QDir& root, int count) {
  root.mkpath("distinct");
  // A folder for each count: `cp -r` copies the whole folder, and so the same photos as the app.
  const QString folder = QStringLiteral("src_%1").arg(count);
  root.mkpath(folder);
  const QDir distinct(root.filePath("distinct"));
  const QDir src(root.filePath(folder));
  QStringList paths;
  for (int k = 0; k < count; ++k) {
    const QString path = src.filePath(QStringLiteral("IMG_%1.JPG").arg(k + 1, 4, 10, QLatin1Char('0')));
    if (!QFileInfo::exists(path)) QFile::copy(bench::twelveMegapixelPhoto(distinct, k % distinctPhotos), path);
    paths << path;
  }
  return paths;
}

qint64 totalBytes(const QStringList& paths) {
  qint64 bytes = 0;
  for (const QString& p : paths) bytes += QFileInfo(p).size();
  return bytes;
}

void syncDisk() { QProcess::execute(QStringLiteral("sync"), {}); }

struct CpRun {
  double ms;
  double idleStallMs;  // the longest gap of the idle app's timer meanwhile: what the machine itself adds
};

// `cp -r` in its own process, while the app's event loop runs with nothing to do.
CpRun copyWithCp(const QString& from, const QString& to) {
  QProcess cp;
  QElapsedTimer t;
  t.start();
  cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), from, to});
  cp.waitForStarted();
  bench::StallMonitor monitor;  // from here: starting a process blocks the caller
  while (cp.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  const double ms = t.nsecsElapsed() / 1e6;
  return {ms, monitor.longestMs()};
}

// Notes the first paint of a widget.
struct PaintWatch : QObject {
  explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted = true;
    return false;
  }
  bool painted = false;
};

struct AppRun {
  double ms;
  double stallMs;
  double stallCpuMs;
};

// "書き出す" from the point the destination is chosen to the message at its end on screen.
AppRun writeOut(Navigator& nav, const QStringList& paths, const QString& destination) {
  bench::StallMonitor monitor;
  QElapsedTimer t;
  t.start();
  auto* card = new WriteOutCard(QStringLiteral("ベンチ"),
                                std::make_shared<set_write_out::Job>(PhotoModel(QStringLiteral("ベンチ"), paths), destination),
                                testContext().serialPool<set_write_out::WriteOuts>());
  nav.pushDialog(card, false);
  while (!nav.top() || nav.top()->findChild<WriteOutCard*>() || !nav.top()->findChild<DialogCard*>())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double ms = t.nsecsElapsed() / 1e6;
  // On screen: the message painted, and the timer's next tick, which closes the gap that held the
  // message's making and its first paint.
  DialogCard* message = nav.top()->findChild<DialogCard*>();
  PaintWatch watch(message);
  while (!watch.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (const int ticks = monitor.ticks(); monitor.ticks() == ticks;)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const AppRun run{ms, monitor.longestMs(), monitor.longestCpuMs()};
  const QString title = message->title()->text();
  if (title != QStringLiteral("書き出しました")) std::fprintf(stderr, "write-out ended: %s\n", qPrintable(title));
  nav.removeDialog(message);
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  bench::Services appServices;
  MyApp::applyTheme(app);  // the app's Japanese fonts: the cards' texts are laid out and drawn as in the app
  debug_console::setSink([](const QString&) {});
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

  const QDir root(QDir::temp().filePath("pikarimo_write_out_bench"));
  const QStringList paths = makeSource(root, count);
  const qint64 bytes = totalBytes(paths);
  Navigator nav;
  nav.resize(1280, 720);
  auto* home = new HomeScreen(testContext());
  nav.showFirst(home);
  PaintWatch homeShown(home);
  nav.show();
  while (!homeShown.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // As the app does once its window is painted: a dialog's fonts and shadow are made while it idles.
  {
    bench::StallMonitor idle;
    DialogCard::prepareAhead(&nav);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    std::printf("dialogs prepared ahead: longest UI stall %.1f ms (%.1f ms CPU)\n", idle.longestMs(), idle.longestCpuMs());
  }

  std::vector<double> ours, cp, stalls, stallCpu, idleStalls;
  // Run 0 warms the page cache and is not counted. The two copies take turns at going first; each
  // starts with the disk's dirty pages written and the other's copy deleted, so neither pays for
  // the other's writes or finds the photos pushed out of the cache by the other's copy.
  const QString out = root.filePath("out");
  const auto fresh = [&] {
    syncDisk();
    QDir(out).removeRecursively();
    root.mkpath("out");
  };
  for (int r = 0; r <= runs; ++r) {
    AppRun run{};
    CpRun plain{};
    const auto appCopy = [&] {
      fresh();
      run = writeOut(nav, paths, out);
    };
    const auto cpCopy = [&] {
      fresh();
      plain = copyWithCp(QFileInfo(paths.first()).path(), root.filePath("out/cp"));
    };
    if (r % 2 == 0) {
      appCopy();
      cpCopy();
    } else {
      cpCopy();
      appCopy();
    }
    if (r == 0) {
      // The process's first write-out: the cards' styles and glyphs are made for the first time.
      std::printf("run 0 (not counted): longest UI stall %.1f ms (%.1f ms CPU)\n", run.stallMs, run.stallCpuMs);
      continue;
    }
    ours.push_back(run.ms);
    cp.push_back(plain.ms);
    idleStalls.push_back(plain.idleStallMs);
    stalls.push_back(run.stallMs);
    stallCpu.push_back(run.stallCpuMs);
    std::printf("run %d: write-out %.0f ms, cp -r %.0f ms, ratio %.2f, longest UI stall %.1f ms (%.1f ms CPU); "
                "idle app during cp -r %.1f ms\n",
                r, run.ms, plain.ms, run.ms / plain.ms, run.stallMs, run.stallCpuMs, plain.idleStallMs);
    std::fflush(stdout);
  }
  fresh();
  QDir(out).removeRecursively();
  std::printf("%d photos, %.2f GB: median write-out %.0f ms, median cp -r %.0f ms, ratio %.2f; longest UI stall %.1f ms "
              "(median of runs %.1f ms; most CPU time of the UI thread in one stall %.1f ms); the idle app's longest "
              "gap during cp -r %.1f ms (median of runs %.1f ms)\n",
              count, bytes / 1e9, median(ours), median(cp), median(ours) / median(cp),
              *std::max_element(stalls.begin(), stalls.end()), median(stalls),
              *std::max_element(stallCpu.begin(), stallCpu.end()), *std::max_element(idleStalls.begin(), idleStalls.end()),
              median(idleStalls));
  return 0;
}
