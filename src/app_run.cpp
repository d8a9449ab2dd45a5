#include "app_run.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "my_app.h"
#include "platform/app_services.h"
#include "platform/debug_console.h"
#include "platform/end_requests.h"
#include "platform/pending_saves.h"
#include "platform/single_instance.h"

namespace app_run {

namespace {

// Some ends come as exit() from inside the event loop (Qt's answer to a lost display
// connection): the writes already handed over still reach the disk before the process goes.
void finishWritesAtExit() {
  if (AppServices::exists()) pending_saves::finishWrites();
}

}  // namespace

int run(QApplication& app, const std::function<void(QWidget* window)>& started) {
  // Ended after the window and before the application object, in the order they document.
  AppServices services;
  // Two copies would each rewrite the whole store and lose each other's sets: a second launch
  // brings the running copy's window to the front instead.
  const std::unique_ptr<SingleInstance> instance = SingleInstance::forStoreFolder();
  if (instance->outcome() == SingleInstance::Outcome::handedOver) return 0;
  const std::unique_ptr<QWidget> window(MyApp::start(app));
  instance->setWindow(window.get());
  end_requests::install([](const QString& why) {
    debug_console::print(QStringLiteral("Asked to end (%1): finishing the saves asked for first.").arg(why));
    QCoreApplication::quit();
  });
  std::atexit(&finishWritesAtExit);
  if (started) started(window.get());
  const int status = app.exec();
  // The screens stay alive, hidden, so that a save still waiting for its load goes on; the lock
  // goes with `instance` only after it, so a copy started next reads every save.
  window->hide();
  pending_saves::finish();
  end_requests::finished();
  return status;
}

}  // namespace app_run
