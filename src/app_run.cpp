#include "app_run.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "my_app.h"
#include "platform/store/pending_saves.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"
#include "platform/system/end_requests.h"
#include "platform/system/single_instance.h"
#include "sets/host_sets.h"

namespace app_run {

namespace {

// Some ends come as exit() from inside the event loop (Qt's answer to a lost display
// connection): the saves asked for still reach the disk before the process goes, those still
// waiting for their load included.
void finishSavesAtExit() {
  if (AppServices::exists()) pending_saves::finishWithoutEventLoop();
}

void quitWhenAsked() {
  end_requests::install([](const QString& why) {
    debug_console::print(QStringLiteral("Asked to end (%1): finishing the saves asked for first.").arg(why));
    QCoreApplication::quit();
  });
}

// The host started the app while a copy that holds the store hangs, or while something blocks the
// check for one: this one never touches the store, and says why it does not open.
QMessageBox* whyNotStarted(QApplication& app, const QString& message) {
  // The app's own font: the system's may have no Japanese glyphs.
  MyApp::applyTheme(app);
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(MyApp::title), message, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowIcon(MyApp::icon());
  QObject::connect(box, &QMessageBox::finished, &app, [] { QCoreApplication::exit(1); });
  box->show();
  return box;
}

int tellWhyNotStarted(QApplication& app, const QString& message) {
  whyNotStarted(app, message);
  app.exec();
  return 1;
}

// The check for a running copy ended after the window opened. Until then the store was shut;
// now it opens, or this copy hands over to the one that holds it and ends, having written nothing.
void actOnLateDecision(QApplication& app, SingleInstance& instance, QWidget* window) {
  switch (instance.outcome()) {
    case SingleInstance::Outcome::first:
    case SingleInstance::Outcome::unguarded:
    case SingleInstance::Outcome::pending:
      PreferencesStore::open();
      return;
    case SingleInstance::Outcome::handedOver:
      PreferencesStore::handOver(instance.handOverToRunningCopy());
      window->hide();
      QCoreApplication::exit(0);
      return;
    case SingleInstance::Outcome::notAnswering:
    case SingleInstance::Outcome::lockBlocked:
      PreferencesStore::shutForGood();
      window->hide();
      whyNotStarted(app, instance.outcome() == SingleInstance::Outcome::notAnswering
                             ? SingleInstance::notAnsweringMessage()
                             : SingleInstance::lockBlockedMessage(instance.lockPath()));
      return;
  }
}

}  // namespace

int run(QApplication& app, const std::function<void(QWidget* window)>& started) {
  // From the first moment: a request that comes early waits in its pipe for the event loop.
  quitWhenAsked();
  // Ended after the window and before the application object, in the order they document.
  AppServices services;
  HostSets sets(services);
  // Two copies would each rewrite the whole store and lose each other's sets: a second launch
  // brings the running copy's window to the front instead.
  const std::unique_ptr<SingleInstance> instance = SingleInstance::forStoreFolder();
  if (instance->outcome() == SingleInstance::Outcome::handedOver) return 0;
  if (instance->outcome() == SingleInstance::Outcome::notAnswering)
    return tellWhyNotStarted(app, SingleInstance::notAnsweringMessage());
  if (instance->outcome() == SingleInstance::Outcome::lockBlocked)
    return tellWhyNotStarted(app, SingleInstance::lockBlockedMessage(instance->lockPath()));
  // A folder slow to answer: the window opens now, and the store waits for the decision.
  const bool decided = instance->outcome() != SingleInstance::Outcome::pending;
  if (!decided) PreferencesStore::waitForTheCheck();
  const std::unique_ptr<QWidget> window(MyApp::start(app, services, sets));
  instance->setWindow(window.get());
  instance->setSetTaker(&HostSets::takeHandedOver);
  if (!decided)
    QObject::connect(instance.get(), &SingleInstance::decided, window.get(),
                     [&app, &instance, &window] { actOnLateDecision(app, *instance, window.get()); });
  std::atexit(&finishSavesAtExit);
  if (started) started(window.get());
  const int status = app.exec();
  // The screens stay alive, hidden, so that a save still waiting for its load goes on; the lock
  // goes with `instance` only after it, so a copy started next reads every save.
  window->hide();
  const bool finished = pending_saves::finish();
  end_requests::finished();
  // Past the bound, a hung disk must not keep the process: the store file keeps its last whole
  // content, and the half-written temporary file is swept at a later start.
  if (!finished) std::_Exit(status);
  return status;
}

}  // namespace app_run
