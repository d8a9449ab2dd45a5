// The decode budget measured as a process's peak resident memory above where it stood:
//   bombs: each crafted file alone, then four at once (a lossless WebP claiming 11,585², an
//          animated WebP on a canvas of 11,585², a HEIC whose primary image and one whose
//          thumbnail claims 11,264²), each through the app's loader;
//   evening: 100 HEICs of 12 MP (made with the tests' encoder, as photo_formats_bench makes its
//          one) through the widgets the screens show them with, in a 1920×1080 window and a TV of
//          1920×1080: the slide show's photo and the TV's, each shown once decoded, with the next
//          photo decoded ahead for both; then 30 roulette rounds (the decode-ahead as the roulette
//          asks for it, ten 300 ms ticks a round on the photo view, the last one shown once
//          decoded); then the grid of all photos scrolled a page at a time. Prints the idle RSS, the peak above it, what stays after, and the cache's cost.
//   QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy build/bin/decode_budget_bench [bombs|evening] [photos]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

#include "bench_services.h"
#include "bench_support.h"
#include "platform/images/decode_budget.h"
#include "platform/images/image_loader.h"
#include "support/image_fixtures.h"
#include "support/photo_format_fixtures.h"
#include "support/test_services.h"
#include "ui/kit/photo_view.h"
#include "ui/widgets/show_grid.h"

namespace {

namespace pf = photo_format_fixtures;

bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double mb(long kb) { return kb / 1024.0; }

// Loads every file at once and waits for all; the peak's growth above the RSS before, in KB.
long peakGrowthKb(const QStringList& files, QSize box, int* shown) {
  ImageLoader& loader = testContext().images();
  bench::resetPeakMemory();
  const long before = bench::statusKb("VmRSS:");
  for (const QString& file : files) loader.prefetch(file, box);
  bench::spinUntil([&] { return loader.isIdle(); }, 600000);
  *shown = 0;
  for (const QString& file : files) *shown += loader.cached(file, box).has_value();
  return bench::statusKb("VmHWM:") - before;
}

int bombs(const QDir& dir) {
  const QImage small = fixtures::twoColourImage({96, 64});
  struct Bomb {
    const char* name;
    QByteArray bytes;
  } kinds[] = {
      {"lossless WebP claiming 11585² (32-byte header)", pf::losslessClaiming({11585, 11585})},
      {"animated WebP on a canvas of 11585²", pf::animatedWebp({small}, {11585, 11585})},
      {"HEIC whose primary image claims 11264²", pf::claimingSize(pf::heif(small), {11264, 11264})},
      {"HEIC whose thumbnail claims 11264²", pf::claimingSize(pf::heif(small, {.thumbnailSize = 48}), {11264, 11264}, 1)},
  };
  // The decoders' libraries loaded first, so their loading is not counted.
  const QString warm = dir.filePath("warm.heic");
  write(warm, pf::heif(small));
  write(dir.filePath("warm.webp"), pf::webp(small));
  int shown = 0;
  peakGrowthKb({warm, dir.filePath("warm.webp")}, {1152, 648}, &shown);
  std::printf("| file | size | peak RSS above before | shown |\n|---|---|---|---|\n");
  QStringList all;
  int k = 0;
  for (const Bomb& bomb : kinds) {
    const QString path = dir.filePath(QStringLiteral("bomb%1").arg(k++));
    if (!write(path, bomb.bytes)) return 1;
    all << path;
    const long kb = peakGrowthKb({path}, {1152, 648}, &shown);
    std::printf("| %s | %lld bytes | %.1f MB | %s |\n", bomb.name, qlonglong(bomb.bytes.size()), mb(kb), shown ? "first frame" : "placeholder");
  }
  const long together = peakGrowthKb(all, {1152, 648}, &shown);
  std::printf("| the four at once | | %.1f MB | %d shown |\n", mb(together), shown);
  std::printf("\ndecode budget: %d MB a decode, %d MB for all in flight; held at most %.1f MB\n", ImageLoader::allocationLimitMb,
              ImageLoader::decodeCeilingMb, ImageLoader::budget().peak() / 1048576.0);
  return 0;
}

int evening(const QDir& dir, int count) {
  const QString first = dir.filePath("IMG_0000.HEIC");
  std::printf("making a 12 MP HEIC...\n");
  std::fflush(stdout);
  const QByteArray heic = pf::heif(bench::photoLike({4032, 3024}, 7), {.thumbnailSize = 320});
  if (!write(first, heic)) {
    std::fprintf(stderr, "could not make the HEIC (%lld bytes made)\n", qlonglong(heic.size()));
    return 1;
  }
  QStringList photos{first};
  for (int i = 1; i < count; ++i) {
    photos << dir.filePath(QStringLiteral("IMG_%1.HEIC").arg(i, 4, 10, QLatin1Char('0')));
    QFile::copy(first, photos.last());
  }
  ImageLoader& loader = testContext().images();
  QWidget window;
  window.resize(1920, 1080);
  PhotoView host(testContext(), &window);
  host.setGeometry(384, 216, 1152, 648);
  QWidget tvWindow;
  tvWindow.resize(1920, 1080);
  PhotoView tv(testContext(), &tvWindow);
  tv.setGeometry(0, 0, 1920, 1080);
  tv.setEnlargesToFill(true);
  window.show();
  tvWindow.show();
  // The idle app: the windows shown, the decoders' libraries loaded by one photo shown.
  host.setPhotoPath(dir.filePath("none"));
  const long idle = bench::statusKb("VmRSS:");
  bench::resetPeakMemory();
  const QObject showScreen;
  const auto showUntilSettled = [&](PhotoView& view, const QString& path) {
    view.setPhotoPath(path);
    view.repaint();
    bench::spinUntil([&] {
      view.repaint();
      return view.isSettled();
    }, 600000);
  };
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < count; ++i) {
    host.setPhotoPath(photos[i]);
    tv.setPhotoPath(photos[i]);
    if (i + 1 < count) {
      loader.prefetch(photos[i + 1], host.deviceBox(), ImageLoader::Priority::next, &showScreen);
      loader.prefetch(photos[i + 1], tv.deviceBox(), ImageLoader::Priority::next, &showScreen);
    }
    showUntilSettled(host, photos[i]);
    showUntilSettled(tv, photos[i]);
  }
  const long afterShow = bench::statusKb("VmRSS:"), peakShow = bench::statusKb("VmHWM:");
  std::printf("slide show of %d: %.0f s, peak %.1f MB above idle, %.1f MB after\n", count, clock.elapsed() / 1000.0,
              mb(peakShow - idle), mb(afterShow - idle));
  std::fflush(stdout);

  // The roulette: the photos ahead decoded as it asks for them, and ten ticks a round.
  const qint64 photoKb = qint64(host.deviceBox().width()) * host.deviceBox().height() * 4 / 1024;
  const int ahead = int(std::clamp<qint64>(ImageLoader::cacheBudgetKb / 4 / photoKb, 1, count));
  {
    const QObject roulette;
    int at = 0;
    for (int round = 0; round < 30; ++round) {
      for (int i = ahead - 1; i >= 0; --i)
        loader.prefetch(photos[(at + i) % count], host.deviceBox(), i == 0 ? ImageLoader::Priority::next : ImageLoader::Priority::ahead,
                        &roulette);
      // A tick every 300 ms, showing what is decoded by then, as the roulette does; the round
      // settles on its last photo.
      for (int tick = 0; tick < 10; ++tick) {
        host.setPhotoPath(photos[(at++) % count]);
        host.repaint();
        QElapsedTimer tickClock;
        tickClock.start();
        bench::spinUntil([&] { return tickClock.elapsed() >= 300; }, 1000);
      }
      showUntilSettled(host, photos[(at - 1) % count]);
    }
  }
  const long afterRoulette = bench::statusKb("VmRSS:"), peakRoulette = bench::statusKb("VmHWM:");
  std::printf("30 roulette rounds (%d ahead): peak %.1f MB above idle, %.1f MB after\n", ahead, mb(peakRoulette - idle),
              mb(afterRoulette - idle));
  std::fflush(stdout);

  // The grid of all photos, scrolled a page at a time.
  ShowGrid grid(testContext(), &window);
  grid.setGeometry(0, 0, 1920, 1080);
  grid.show();
  grid.setPaths(photos);
  for (int top = 0;; top += 1080) {
    grid.verticalScrollBar()->setValue(top);
    grid.viewport()->repaint();
    bench::spinUntil([&] {
      grid.viewport()->repaint();
      return !grid.hasPendingTiles();
    }, 600000);
    if (top >= grid.verticalScrollBar()->maximum()) break;
  }
  const long afterGrid = bench::statusKb("VmRSS:"), peak = bench::statusKb("VmHWM:");
  std::printf("grid of %d: peak %.1f MB above idle, %.1f MB after\n\n", count, mb(peak - idle), mb(afterGrid - idle));
  std::printf("evening: idle %.1f MB, peak %.1f MB above idle (goal <= 350), %.1f MB above idle after; "
              "decode budget held at most %.1f MB of %d\n",
              mb(idle), mb(peak - idle), mb(afterGrid - idle), ImageLoader::budget().peak() / 1048576.0, ImageLoader::decodeCeilingMb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::Services services;
  const QString which = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
  const int count = argc > 2 ? std::max(2, atoi(argv[2])) : 100;
  QTemporaryDir dir;
  int result = 0;
  if (which.isEmpty() || which == "bombs") result |= bombs(QDir(dir.path()));
  if (which.isEmpty() || which == "evening") result |= evening(QDir(dir.path()), count);
  return result;
}
