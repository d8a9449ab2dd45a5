#include "platform/services.h"

#include "platform/app_support_folder.h"
#include "platform/preferences_file_access.h"

namespace services {
namespace {

struct Registry {
  std::shared_ptr<AppSupportFolder> appSupportFolder;
  std::shared_ptr<PreferencesFileAccess> preferencesFileAccess;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void registerAppSupportFolder() {
  registry().appSupportFolder = std::make_shared<AppSupportFolder>(makePlatformAppSupportSystem());
}

void registerPreferencesStore() { registry().preferencesFileAccess = std::make_shared<DiskPreferencesFileAccess>(); }

std::shared_ptr<AppSupportFolder> appSupportFolder() { return registry().appSupportFolder; }
std::shared_ptr<PreferencesFileAccess> preferencesFileAccess() { return registry().preferencesFileAccess; }

void setAppSupportFolder(std::shared_ptr<AppSupportFolder> folder) { registry().appSupportFolder = std::move(folder); }
void setPreferencesFileAccess(std::shared_ptr<PreferencesFileAccess> access) {
  registry().preferencesFileAccess = std::move(access);
}

}  // namespace services
