#pragma once

#include <QString>

#include <memory>

class AppSupportFolder;
class PreferencesFileAccess;

// The platform services that start-up registers. A service that was never registered makes the
// features needing it fail when they are used, with an error saying so.
namespace services {

// Each returns false and sets *error when the platform cannot provide the service.
bool registerAppSupportFolder(QString* error = nullptr);
bool registerPreferencesStore(QString* error = nullptr);

std::shared_ptr<AppSupportFolder> appSupportFolder();
std::shared_ptr<PreferencesFileAccess> preferencesFileAccess();

// Puts another implementation in place (tests use fakes); nullptr unregisters.
void setAppSupportFolder(std::shared_ptr<AppSupportFolder> folder);
void setPreferencesFileAccess(std::shared_ptr<PreferencesFileAccess> access);

}  // namespace services
