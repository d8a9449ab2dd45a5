#pragma once

#include <memory>

class AppSupportFolder;
class PreferencesFileAccess;

// The platform services behind the store, registered at start-up (see registerServices) in the
// app's services object. A service that was never registered makes the features needing it fail
// when they are used, with an error saying so.
namespace services {

// Each throws std::exception when the platform cannot provide the service.
void registerAppSupportFolder();
void registerPreferencesStore();

std::shared_ptr<AppSupportFolder> appSupportFolder();
std::shared_ptr<PreferencesFileAccess> preferencesFileAccess();

}  // namespace services
