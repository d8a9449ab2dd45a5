#include "platform/services.h"

#include <exception>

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

template <typename Make>
bool tryRegister(QString* error, Make make) {
  try {
    make();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
  }
  return false;
}

}  // namespace

bool registerAppSupportFolder(QString* error) {
  return tryRegister(error, [] {
    registry().appSupportFolder = std::make_shared<AppSupportFolder>(makePlatformAppSupportSystem());
  });
}

bool registerPreferencesStore(QString* error) {
  return tryRegister(error, [] { registry().preferencesFileAccess = std::make_shared<DiskPreferencesFileAccess>(); });
}

std::shared_ptr<AppSupportFolder> appSupportFolder() { return registry().appSupportFolder; }
std::shared_ptr<PreferencesFileAccess> preferencesFileAccess() { return registry().preferencesFileAccess; }

void setAppSupportFolder(std::shared_ptr<AppSupportFolder> folder) { registry().appSupportFolder = std::move(folder); }
void setPreferencesFileAccess(std::shared_ptr<PreferencesFileAccess> access) {
  registry().preferencesFileAccess = std::move(access);
}

}  // namespace services
