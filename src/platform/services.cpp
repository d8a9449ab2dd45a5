/*
 * Thin forwarding layer: each call asks AppServices::current() afresh and keeps nothing here, so
 * users of these functions need not know the AppServices class.
 */
#include "platform/services.h"

#include "platform/app_services.h"

namespace services {

void registerAppSupportFolder() { AppServices::current().registerAppSupportFolder(); }

void registerPreferencesStore() { AppServices::current().registerPreferencesFileAccess(); }

std::shared_ptr<AppSupportFolder> appSupportFolder() { return AppServices::current().appSupportFolder(); }
std::shared_ptr<PreferencesFileAccess> preferencesFileAccess() { return AppServices::current().preferencesFileAccess(); }

}  // namespace services
