// The real app, driven as a host would: open "新規作成", name a set, press "登録", and say so on
// stderr. Whoever started it then ends it in one of the ways a session ends a process, and looks
// at the store file. Arguments: the set's title, then "loaded" (press once the stored sets are
// loaded) or "loading" (press at once, while they are still loading), and "close" to close the
// window right after the press.
// With "set-list" as its only argument it opens the set list instead, says on stderr what the list
// shows once it has read the store (and the last set's title), and closes the window.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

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
  QElapsedTimer sincePress;
  sincePress.start();
  QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
  std::fprintf(stderr, "driver: pressed %s\n", screen->state().isLoading() ? "while loading" : "after the load");
  std::fflush(stderr);
  if (close) {
    window->close();
    return;
  }
  // Until the set list comes, as the host sees the press done: how long, and the longest the UI
  // thread was held meanwhile (a timer that should tick every millisecond).
  auto* tick = new QTimer(window);
  tick->setTimerType(Qt::PreciseTimer);
  tick->setInterval(1);
  auto last = std::make_shared<qint64>(0);
  auto longest = std::make_shared<qint64>(0);
  QObject::connect(tick, &QTimer::timeout, window, [=] {
    const qint64 now = sincePress.nsecsElapsed() / 1000;
    *longest = std::max(*longest, now - *last);
    *last = now;
    if (!qobject_cast<EditListScreen*>(nav->top())) return;
    tick->stop();
    std::fprintf(stderr, "driver: done after %.1f ms, longest stall %.1f ms\n", now / 1000.0, *longest / 1000.0);
    std::fflush(stderr);
  });
  tick->start();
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
  if (screen->list()->sets() && !screen->list()->sets()->isEmpty())
    std::fprintf(stderr, "driver: last set: %s\n", screen->list()->sets()->last()->title.toUtf8().constData());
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
