// Reports how the app's title font comes out on the platform it runs on: the family the heavy
// titles ask for, what the font database resolves that to, and how much ink a heavy title takes
// next to the same family asked for at the normal weight. The family holds the Black file alone,
// which a normal-weight request draws as it is; more ink than that means the platform emboldens
// the Black file on top of its own weight. The two drawings are saved to the PNG named on the
// command line, the title as the app draws it above the reference.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextStream>

#include "my_app.h"
#include "platform/system/assets.h"
#include "ui/kit/theme.h"

namespace {

const QString kSample = QStringLiteral("セットを作成・編集");

QImage draw(const QFont& font) {
  QImage image(900, 140, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, kSample);
  return image;
}

// The share of the image's darkness, 0 for white and 1 for all black.
double ink(const QImage& image) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += 255 - qGray(image.pixel(x, y));
  return sum / (255.0 * image.width() * image.height());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  MyApp::applyTheme(app);
  QTextStream out(stdout);

  const QFont heavy = theme::font(72, true);
  const QFontInfo info(heavy);
  QFont asItIs = heavy;
  asItIs.setWeight(QFont::Normal);
  const QStringList styles = QFontDatabase::styles(heavy.family());

  out << "heavy family: " << heavy.family() << "\n";
  out << "heavy family styles: " << styles.join(QStringLiteral(", ")) << "\n";
  out << "heavy family registered weight: " << QFontDatabase::weight(heavy.family(), styles.value(0)) << "\n";
  out << "requested weight: " << heavy.weight() << "\n";
  out << "resolved family: " << info.family() << "\n";
  out << "resolved weight: " << info.weight() << "\n";

  const QImage drawn = draw(heavy);
  const QImage reference = draw(asItIs);
  out << "ink as drawn: " << ink(drawn) << "\n";
  out << "ink of the file as it is: " << ink(reference) << "\n";
  if (argc > 1) {
    QImage both(drawn.width(), drawn.height() * 2, QImage::Format_RGB32);
    QPainter p(&both);
    p.drawImage(0, 0, drawn);
    p.drawImage(0, drawn.height(), reference);
    p.end();
    both.save(QString::fromLocal8Bit(argv[1]));
  }
  QImageReader reader(assets::resolve(QStringLiteral("assets/images/0.jpg")));
  out << "image formats: " << QString::fromLatin1(QImageReader::supportedImageFormats().join(' ')) << "\n";
  out << "sample photo: " << reader.fileName() << " " << (reader.read().isNull() ? reader.errorString() : QStringLiteral("decoded")) << "\n";
  out.flush();
  return 0;
}
