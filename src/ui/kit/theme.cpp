#include "ui/kit/theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace theme {

namespace {
struct Families {
  QString regular = QString::fromLatin1(fontFamily);
  QString heavy = QString::fromLatin1(fontFamily);
  int heavyWeight = QFont::Black;
};
Families& families() {
  static Families f;
  return f;
}
}  // namespace

void setFontFamilies(const QString& regular, const QString& heavy) {
  // A family of the Black file's own holds that one face, and is asked for at the weight the font
  // database registered the face with: Windows' font database registers it at 400, and asking it
  // for 900 there makes the font engine embolden the Black face on top of its own weight.
  int heavyWeight = QFont::Black;
  if (heavy != regular) {
    const int registered = QFontDatabase::weight(heavy, QFontDatabase::styles(heavy).value(0));
    if (registered > 0) heavyWeight = registered;
  }
  families() = {regular, heavy, heavyWeight};
}

std::optional<QString> familyOnlyIn(const QStringList& black, const QStringList& regular) {
  for (const QString& family : black) {
    if (!regular.contains(family)) return family;
  }
  return std::nullopt;
}

QFont font(qreal pixelSize, bool heavy) {
  QFont f(heavy ? families().heavy : families().regular);
  // Point sizes keep the fraction that a pixel size would round away.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  f.setPointSizeF(qMax<qreal>(1.0, pixelSize * 72.0 / dpi));
  f.setWeight(heavy ? QFont::Weight(families().heavyWeight) : QFont::Normal);
  return f;
}

}  // namespace theme
