// Decodes files through a loader of its own, all asked for at once, and prints how far its
// resident memory rose above where it stood before: the tests and the benchmark of the decode
// budget read it, as a process's peak is its own.
//   pikarimo_decode_probe WIDTH HEIGHT WARM_COUNT [warm-up files...] files...
// The warm-up files are decoded first, one by one, so the decoders' libraries are loaded before the
// peak is measured. Prints one line per file ("WxH" or "null"), then "peak_growth_kb N".
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include "platform/images/image_loader.h"

namespace {

long statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

void settle(ImageLoader& loader) {
  while (!loader.isIdle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 3) return 2;
  const QSize box(args[0].toInt(), args[1].toInt());
  const int warm = args[2].toInt();
  const QStringList warmUp = args.mid(3, warm), files = args.mid(3 + warm);
  ImageLoader loader;
  for (const QString& file : warmUp) {
    loader.prefetch(file, box);
    settle(loader);
  }
  // The peak starts afresh from what is resident now.
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  clear.close();
  const long before = statusKb("VmRSS:");
  for (const QString& file : files) loader.prefetch(file, box);
  settle(loader);
  const long peak = statusKb("VmHWM:");
  for (const QString& file : files) {
    const std::optional<QImage> image = loader.cached(file, box);
    if (image) std::printf("%dx%d\n", image->width(), image->height());
    else std::printf("null\n");
  }
  std::printf("peak_growth_kb %ld\n", peak - before);
  loader.end(ImageLoader::exitWait);
  return 0;
}
