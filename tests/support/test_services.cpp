#include "support/test_services.h"

#include <memory>

#include "platform/app_services.h"

namespace {

std::unique_ptr<AppServices>& testServices() {
  static std::unique_ptr<AppServices> services;
  return services;
}

}  // namespace

void startTestServices() {
  testServices() = std::make_unique<AppServices>();
  testServices()->registerAppSupportFolder();
  testServices()->registerPreferencesFileAccess();
}

void endTestServices() { testServices().reset(); }

void restartAppServices() {
  const AppServices::Replacements kept = AppServices::current().replacements();
  testServices().reset();
  testServices() = std::make_unique<AppServices>();
  testServices()->putInPlace(kept);
}
