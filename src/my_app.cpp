#include "my_app.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>

#include "platform/assets.h"
#include "platform/debug_console.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/home_screen.h"

namespace {

// The main window: F11 toggles full screen (the game often runs on a television), Escape leaves it.
class MainWindow : public QMainWindow {
 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F11) {
      setWindowState(windowState() ^ Qt::WindowFullScreen);
      return;
    }
    if (e->key() == Qt::Key_Escape && isFullScreen()) {
      showNormal();
      return;
    }
    QMainWindow::keyPressEvent(e);
  }
};

}  // namespace

void MyApp::applyTheme(QApplication& app) {
  for (const char* file : {"assets/fonts/NotoSansJP_400Regular.ttf", "assets/fonts/NotoSansJP_900Black.ttf"}) {
    if (QFontDatabase::addApplicationFont(assets::resolve(QString::fromLatin1(file))) < 0)
      debug_console::print(QStringLiteral("Font could not be loaded: ") + QString::fromLatin1(file));
  }
  QFont::insertSubstitution(QString::fromLatin1(fontFamily), QStringLiteral("Noto Sans JP"));
  app.setFont(theme::font(14));
  app.setApplicationName(QStringLiteral("PikarimoRoulette"));
  app.setApplicationDisplayName(QString::fromUtf8(title));

  QPalette pal = app.palette();
  pal.setColor(QPalette::Window, theme::background);
  pal.setColor(QPalette::WindowText, theme::text);
  pal.setColor(QPalette::Text, theme::text);
  pal.setColor(QPalette::Highlight, theme::blue);  // the accent of the toolkit's own controls
  app.setPalette(pal);
}

void MyApp::registerRoutes(Navigator& navigator) {
  navigator.addRoute(QStringLiteral("home_screen"), [] { return new HomeScreen; });
}

QWidget* MyApp::createWindow() {
  auto* window = new MainWindow;
  window->setWindowTitle(QString::fromUtf8(title));
  auto* navigator = new Navigator(window);
  registerRoutes(*navigator);
  window->setCentralWidget(navigator);
  window->setMinimumSize(640, 400);
  // Start at 1280x720, or a bit smaller than the screen when that does not fit.
  QSize start(1280, 720);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    start = start.boundedTo(screen->availableSize() * 0.9);
  window->resize(start);
  navigator->showFirst(new HomeScreen);
  return window;
}

std::vector<ServiceRegistration> MyApp::platformServices() {
  return {};
}
