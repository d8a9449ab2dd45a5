// The same 12-megapixel photo (4032×3024, as a phone takes it) as a JPEG, a HEIC (with the
// thumbnail a phone stores in it), an AVIF and a WebP: the time ImageLoader::decodeFile takes to
// decode it for the slide show's photo area at 1920×1080 (1152×648), and for an editor tile
// (234×234), with the file dropped from the page cache first and with it in the page cache.
// Then 100 such HEICs decoded for tiles on the loader's two decoder threads, as an editor's first
// screen asks for them. Run:
//   build/bin/photo_formats_bench [runs]     # default 9 runs per case
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>

#include "bench_support.h"
#include "platform/images/image_loader.h"
#include "support/photo_format_fixtures.h"

namespace {

namespace pf = photo_format_fixtures;

double decodeMs(const QString& path, QSize box, bool cold) {
  if (cold) bench::dropFromPageCache(path);
  QElapsedTimer clock;
  clock.start();
  const QImage image = ImageLoader::decodeFile(path, box);
  const double ms = clock.nsecsElapsed() / 1e6;
  return image.isNull() ? -1 : ms;
}

bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? atoi(argv[1]) : 9;
  QTemporaryDir dir;
  const QImage photo = bench::photoLike({4032, 3024}, 7);
  struct Format {
    const char* name;
    QString path;
  };
  QList<Format> formats = {{"JPEG (quality 90)", dir.filePath("photo.jpg")},
                           {"HEIC (quality 90, 320×240 thumbnail)", dir.filePath("photo.heic")},
                           {"AVIF (quality 90)", dir.filePath("photo.avif")},
                           {"WebP (quality 90)", dir.filePath("photo.webp")}};
  QElapsedTimer making;
  making.start();
  photo.save(formats[0].path, "JPG", 90);
  const bool made[] = {write(formats[1].path, pf::heif(photo, {.thumbnailSize = 320})),
                       write(formats[2].path, pf::heif(photo, {.codec = pf::Heif::av1})), write(formats[3].path, pf::webp(photo))};
  for (int i = 0; i < 3; ++i) {
    if (made[i]) continue;
    std::fprintf(stderr, "could not make the %s\n", formats[i + 1].name);
    return 1;
  }
  std::printf("photos made in %.0f s\n\n", making.elapsed() / 1000.0);

  const QSize area(1152, 648), tile(234, 234);
  std::printf("| %d runs, median (min-max) | size | photo area, cold | photo area, in page cache | tile, cold | tile, in page cache |\n", runs);
  std::printf("|---|---|---|---|---|---|\n");
  for (const Format& f : formats) {
    std::printf("| %s | %.1f MB |", f.name, QFileInfo(f.path).size() / 1e6);
    for (const QSize box : {area, tile}) {
      for (const bool cold : {true, false}) {
        QList<double> times;
        for (int i = 0; i < runs; ++i) times << decodeMs(f.path, box, cold);
        std::printf(" %.1f ms (%.1f-%.1f) |", bench::median(times), *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()));
      }
    }
    std::printf("\n");
  }

  // An editor's first screen: 100 HEICs for tiles, two at a time as the loader's threads take them.
  QStringList many;
  for (int i = 0; i < 100; ++i) {
    many << dir.filePath(QStringLiteral("IMG_%1.HEIC").arg(i, 4, 10, QLatin1Char('0')));
    QFile::copy(formats[1].path, many.last());
    bench::dropFromPageCache(many.last());
  }
  QThreadPool pool;
  pool.setMaxThreadCount(ImageLoader::decodeThreads);
  QElapsedTimer clock;
  clock.start();
  QtConcurrent::blockingMap(&pool, many, [&](const QString& path) { ImageLoader::decodeFile(path, tile); });
  std::printf("\n100 HEICs of 12 MP decoded for tiles on %d threads, cold: %.0f ms\n", ImageLoader::decodeThreads,
              clock.nsecsElapsed() / 1e6);
  return 0;
}
