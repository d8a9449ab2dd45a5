// The real app, driven as a host would: open "新規作成", name a set, press "登録", and say so on
// stderr. Whoever started it then ends it in one of the ways a session ends a process, and looks
// at the store file. Arguments: the set's title, then "loaded" (press once the stored sets are
// loaded) or "loading" (press at once, while they are still loading), and "close" to close the
// window right after the press.
// With "set-list" as its only argument it opens the set list instead, says on stderr what the list
// shows once it has read the store, and closes the window.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "app_run.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/widgets/edit_list.h"
#include "ui/screens/register_screen.h"
#include "ui/widgets/name_field.h"

namespace {

void press(QWidget* window, const QString& title, bool waitForLoad, bool close) {
  auto* nav = window->findChild<Navigator*>();
  nav->pushNamed(QStringLiteral("register_screen"));
  nav->finishTransition();
  auto* screen = qobject_cast<RegisterScreen*>(nav->top());
  if (!screen) {
    std::fprintf(stderr, "driver: no register screen\n");
    std::exit(3);
  }
  if (waitForLoad && !QTest::qWaitFor([&] { return !screen->state().isLoading(); }, 120000)) std::exit(4);
  // Typed as an input method hands over Japanese text: one key event per character.
  for (const QChar c : title) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(screen->nameField()->lineEdit(), &key);
  }
  QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
  std::fprintf(stderr, "driver: pressed %s\n", screen->state().isLoading() ? "while loading" : "after the load");
  std::fflush(stderr);
  if (close) window->close();
}

void showSetList(QWidget* window) {
  auto* nav = window->findChild<Navigator*>();
  nav->pushNamed(QStringLiteral("edit_list_screen"));
  nav->finishTransition();
  auto* screen = qobject_cast<EditListScreen*>(nav->top());
  if (!screen) std::exit(3);
  if (!QTest::qWaitFor([&] { return !screen->list()->isReading(); }, 120000)) std::exit(4);
  const QString shown = screen->list()->failureLine()->isVisible()
                            ? screen->list()->failureLine()->text()
                            : QStringLiteral("%1 sets").arg(screen->list()->sets() ? screen->list()->sets()->size() : -1);
  std::fprintf(stderr, "driver: set list: %s\n", shown.toUtf8().constData());
  std::fflush(stderr);
  window->close();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.value(1) == QStringLiteral("set-list")) {
    return app_run::run(app, [&](QWidget* window) { QTimer::singleShot(0, window, [=] { showSetList(window); }); });
  }
  if (args.size() < 3) return 2;
  const QString title = args[1];
  const bool waitForLoad = args[2] == QStringLiteral("loaded");
  const bool close = args.contains(QStringLiteral("close"));
  return app_run::run(app, [&](QWidget* window) {
    QTimer::singleShot(0, window, [=] { press(window, title, waitForLoad, close); });
  });
}
