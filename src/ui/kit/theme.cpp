#include "ui/kit/theme.h"

#include <QGuiApplication>
#include <QScreen>

#include "my_app.h"

namespace theme {

namespace {
struct Families {
  QString regular = QString::fromLatin1(MyApp::fontFamily);
  QString heavy = QString::fromLatin1(MyApp::fontFamily);
};
Families& families() {
  static Families f;
  return f;
}
}  // namespace

void setFontFamilies(const QString& regular, const QString& heavy) { families() = {regular, heavy}; }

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
  // A family of the Black file's own holds that one face, which a normal-weight request draws as
  // it is; asking it for weight 900 makes Windows' font engine embolden the Black face on top.
  const bool ownFamily = heavy && families().heavy != families().regular;
  f.setWeight(heavy && !ownFamily ? QFont::Black : QFont::Normal);
  return f;
}

}  // namespace theme
