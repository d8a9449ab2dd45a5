#include "support/test_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <memory>

#include "platform/images/image_loader.h"
#include "platform/system/app_services.h"

namespace {

std::unique_ptr<AppServices>& testServices() {
  static std::unique_ptr<AppServices> services;
  return services;
}

// Decodes a test left queued or running finish, and their callers resume, while the services are
// still there: ending the services drops queued decodes, and a caller waiting for one would never
// resume. A decode stuck on a hung file is given up after a while.
void settleLoads() {
  if (!testServices()) return;
  const ImageLoader& loader = testServices()->imageLoader();
  const QDeadlineTimer deadline(2000);
  while (!loader.isIdle() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
}

}  // namespace

AppContext testContext() { return AppContext(*testServices()); }

void startTestServices() {
  testServices() = std::make_unique<AppServices>();
  testServices()->registerAppSupportFolder();
  testServices()->registerPreferencesFileAccess();
}

void endTestServices() {
  settleLoads();
  testServices().reset();
}

void restartAppServices() {
  const AppServices::Replacements kept = AppServices::current().replacements();
  testServices().reset();
  testServices() = std::make_unique<AppServices>();
  testServices()->putInPlace(kept);
}
