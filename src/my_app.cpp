#include "my_app.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <functional>

#include "platform/audio/sdl_audio.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_context.h"
#include "platform/system/app_services.h"
#include "platform/system/assets.h"
#include "platform/system/debug_console.h"
#include "platform/system/file_dialog.h"
#include "platform/system/qt_translation.h"
#include "ui/kit/audience.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/focus_look.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"

namespace {

// Registers one of the app's font files; the families it brought, none when it failed.
QStringList addFont(const char* file) {
  const int id = QFontDatabase::addApplicationFont(assets::resolve(QString::fromLatin1(file)));
  if (id < 0) debug_console::print(QStringLiteral("Font could not be loaded: ") + QString::fromLatin1(file));
  return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

// The main window: F11 toggles full screen (the game often runs on a television), Escape leaves it.
class MainWindow : public QWidget {
 public:
  explicit MainWindow(Navigator* navigator) : navigator_(navigator) { navigator->setParent(this); }

 protected:
  void resizeEvent(QResizeEvent*) override { navigator_->setGeometry(rect()); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F11) {
      setWindowState(windowState() ^ Qt::WindowFullScreen);
      return;
    }
    if (e->key() == Qt::Key_Escape && isFullScreen()) {
      showNormal();
      return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  Navigator* navigator_;
};

// Calls `then` once, right after the first paint of any widget of `window`.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* window, std::function<void()> then) : QObject(window), window_(window), then_(std::move(then)) {
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_) {
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, window_, then_);  // after the paint, not inside it
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<void()> then_;
};

}  // namespace

void MyApp::applyTheme(QApplication& app) {
  const QStringList regular = addFont("assets/fonts/NotoSansJP_400Regular.ttf");
  const QStringList black = addFont("assets/fonts/NotoSansJP_900Black.ttf");
  // The Black file is reached through a family that only it registered where there is one, and
  // otherwise through weight 900 of the family it shares with the regular file.
  QFont::insertSubstitution(QString::fromLatin1(fontFamily), regular.value(0, QStringLiteral("Noto Sans JP")));
  theme::setFontFamilies(QString::fromLatin1(fontFamily),
                         theme::familyOnlyIn(black, regular).value_or(QString::fromLatin1(fontFamily)));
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

void MyApp::registerRoutes(Navigator& navigator, const AppContext& context) {
  navigator.addRoute(QStringLiteral("home_screen"), [context] { return new HomeScreen(context); });
  navigator.addRoute(QStringLiteral("register_screen"), [context] { return new RegisterScreen(context); });
  navigator.addRoute(QStringLiteral("edit_list_screen"), [context] { return new EditListScreen(context); });
  navigator.addRoute(QStringLiteral("sample_slide_screen"), [context] { return new SampleSlideScreen(context); });
  navigator.addRoute(QStringLiteral("sample_all_screen"), [context] { return new SampleAllImagesScreen(context); });
  navigator.addRoute(QStringLiteral("sample_roulette_screen"), [context] { return new SampleRouletteScreen(context); });
}

QIcon MyApp::icon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(assets::resolve(QStringLiteral("assets/icons/pikarimo_roulette_%1.png").arg(size)), QSize(size, size));
  return icon;
}

QWidget* MyApp::createWindow(const AppContext& context) {
  auto* navigator = new Navigator;
  navigator->audience()->setQuietTitle(QString::fromUtf8(title));
  auto* window = new MainWindow(navigator);
  window->setWindowTitle(QString::fromUtf8(title));
  window->setWindowIcon(icon());
  registerRoutes(*navigator, context);
  window->setMinimumSize(640, 400);
  // Start at 1280x720, or a bit smaller than the screen when that does not fit.
  QSize start(1280, 720);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    start = start.boundedTo(screen->availableSize() * 0.9);
  window->resize(start);
  // The first screen is built once, at the window's real size.
  navigator->setGeometry(QRect(QPoint(), start));
  focus_look::showBeforeAnyInput();
  navigator->showFirst(new HomeScreen(context));
  return window;
}

QWidget* MyApp::start(QApplication& app, AppServices& services, HostSets& sets) {
  services.registerPlatformServices();
  PreferencesStore::sweepLeftovers();
  PreferencesStore::openJournalWhenOpen();
  // Ties the window to the installed desktop entry, whose icon a Wayland dock then shows.
  QGuiApplication::setDesktopFileName(QStringLiteral("pikarimo_roulette"));
  applyTheme(app);
  qt_translation::installJapanese(app, qt_translation::folders());
  QWidget* window = createWindow(AppContext(services, sets));
  // Probing for a sound card takes a moment even off the UI thread, and a sound server may take a
  // second or two before it takes samples steadily: the opening starts once the home screen is on
  // show, and is over before the first sound.
  new FirstPaint(window, [&services, window] {
    services.soundOutput().startOpening();
    DialogCard::prepareAhead(window);
  });
  window->show();
  return window;
}
