#include <QApplication>
#include <QWidget>

#include <memory>

#include "my_app.h"
#include "platform/app_services.h"
#include "platform/preferences_store.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Ended after the window and before the application object, in the order they document.
  AppServices services;
  // Two copies would each rewrite the whole store and lose each other's sets: a second launch
  // brings the running copy's window to the front instead.
  const std::unique_ptr<SingleInstance> instance = SingleInstance::forStoreFolder();
  if (instance->outcome() == SingleInstance::Outcome::handedOver) return 0;
  const std::unique_ptr<QWidget> window(MyApp::start(app));
  instance->setWindow(window.get());
  const int status = app.exec();
  // The lock goes with `instance`, before the services end: a save handed over just before
  // closing reaches the disk first, so a copy started next reads it.
  PreferencesStore::waitForWrites();
  return status;
}
