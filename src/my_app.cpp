#include "my_app.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "platform/assets.h"
#include "platform/debug_console.h"

void MyApp::applyTheme(QApplication& app) {
  for (const char* file : {"assets/fonts/NotoSansJP_400Regular.ttf", "assets/fonts/NotoSansJP_900Black.ttf"}) {
    if (QFontDatabase::addApplicationFont(assets::resolve(QString::fromLatin1(file))) < 0)
      debug_console::print(QStringLiteral("font not loaded: ") + QString::fromLatin1(file));
  }
  QFont::insertSubstitution(QString::fromLatin1(fontFamily), QStringLiteral("Noto Sans JP"));
  QFont font(QString::fromLatin1(fontFamily));
  app.setFont(font);
  app.setApplicationDisplayName(QString::fromUtf8(title));
}

void MyApp::registerRoutes(Navigator&) {}

QWidget* MyApp::createWindow() { return nullptr; }
