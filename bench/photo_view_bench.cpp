// Time from PhotoView::setPhotoPath of a 24-megapixel JPEG to the photo being painted, in the
// photo area of a 1280×720 window (896×576), cold and after a prefetch. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/photo_view_bench [runs]
// Set QT_SCALE_FACTOR=2 to measure a screen of pixel ratio 2.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QWindow>

#include <algorithm>
#include <cstdio>

#include "bench_services.h"
#include "bench_support.h"
#include "platform/images/image_loader.h"
#include "ui/kit/photo_view.h"

namespace {

// Notes the moment a paint put the photo on screen.
class TimedPhotoView : public PhotoView {
 public:
  using PhotoView::PhotoView;
  // Stays set once a paint has shown an image, so showMs lowers it before each measurement.
  bool painted = false;

 protected:
  // Looks at shownImage only after the base class has painted. A paint made while there is no
  // image yet leaves the flag down, so the wait in showMs goes on.
  void paintEvent(QPaintEvent* event) override {
    PhotoView::paintEvent(event);
    if (!shownImage().isNull()) painted = true;
  }
};

// Runs the event loop until a paint raises the flag, so the figure covers the whole way from the
// call through the decode to the end of that paint. Gives -1 instead of a time when spinUntil
// reports that the condition was not met.
double showMs(TimedPhotoView& view, const QString& path) {
  view.painted = false;
  QElapsedTimer clock;
  clock.start();
  view.setPhotoPath(path);
  if (!bench::spinUntil([&] { return view.painted; })) return -1;
  return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::Services appServices;
  const int runs = argc > 1 ? atoi(argv[1]) : 5;

  QTemporaryDir dir;
  QElapsedTimer made;
  made.start();
  const QImage big = bench::photoLike({6000, 4000}, 1);
  const QString master = dir.filePath("master.jpg");
  big.save(master, "JPG", 90);
  QStringList copies;
  // Three cases take one slice of the copies each, so no path is shown twice and a photo decoded
  // for one run can't serve another. With 5 runs, files 0 to 4 are read from disk, 5 to 9 from the
  // page cache and 10 to 14 after a prefetch.
  for (int i = 0; i < 3 * runs; ++i) {
    copies << dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
    QFile::copy(master, copies.last());
  }
  std::printf("fixture: 6000x4000 JPEG q90, %.1f MB, made in %lld ms\n",
              QFileInfo(master).size() / 1e6, made.elapsed());

  TimedPhotoView view(testContext());
  view.resize(896, 576);
  view.show();
  // windowHandle() is null until the native window exists, hence the check before isExposed().
  // Waiting here keeps the window's own start-up out of the first measurement.
  if (!bench::spinUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); })) return 1;
  const qreal dpr = view.devicePixelRatioF();
  // Device pixels, not layout units: at a pixel ratio of 2 the box is 1792x1152. The prefetch and
  // the cache lookup below both use this same box.
  const QSize box(int(896 * dpr), int(576 * dpr));
  std::printf("photo area 896x576, pixel ratio %.1f: decoded at %dx%d\n", dpr,
              ImageLoader::fittedSize({6000, 4000}, box).width(), ImageLoader::fittedSize({6000, 4000}, box).height());

  QList<double> diskCold, cacheCold, prefetched;
  for (int i = 0; i < runs; ++i) {
    bench::dropFromPageCache(copies[i]);
    diskCold << showMs(view, copies[i]);
  }
  for (int i = runs; i < 2 * runs; ++i) {
    QFile f(copies[i]);  // read once so only the decode is measured
    if (f.open(QIODevice::ReadOnly)) f.readAll();
    cacheCold << showMs(view, copies[i]);
  }
  for (int i = 2 * runs; i < 3 * runs; ++i) {
    testContext().images().prefetch(copies[i], box);
    // Waits for the prefetched decode outside the timed part, so showMs starts with the image
    // already in the cache.
    bench::spinUntil([&] { return testContext().images().cached(copies[i], box).has_value(); });
    prefetched << showMs(view, copies[i]);
  }
  // The lists must hold at least one value, since the results of min_element and max_element are
  // dereferenced.
  auto report = [](const char* what, const QList<double>& ms) {
    std::printf("%-48s median %8.2f ms  (min %.2f, max %.2f, %lld runs)\n", what, bench::median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
  };
  report("cold: not decoded, file not in page cache", diskCold);
  report("cold: not decoded, file in page cache", cacheCold);
  report("prefetched: decoded beforehand", prefetched);
  return 0;
}
