// The folder lookup's system calls on Windows: a thin adapter from Qt's strings to the Win32 layer.
#include <windows.h>

#include "platform/store/app_support_folder.h"
#include "platform/win32/app_support.h"

namespace {

// Passes each question to the win32 functions, turning QString into wide strings on the way in and
// back on the way out. A missing path or value comes back as nullopt, except for the data folder,
// whose failure is told by a status and a code. Nothing is kept between calls.
class WinAppSupportSystem final : public AppSupportSystem {
 public:
  KnownFolder roamingAppData() override {
    const win32::KnownFolder found = win32::roamingAppData();
    KnownFolder folder;
    // Copied before the status is chosen, so the system's code survives even for failures that get
    // no status of their own below and keep KnownFolder's default.
    folder.code = found.code;
    if (found.path) {
      folder.status = KnownFolderStatus::ok;
      folder.path = QString::fromStdWString(*found.path);
    } else if (found.code == static_cast<std::uint32_t>(E_INVALIDARG)) {
      folder.status = KnownFolderStatus::invalidArgument;
    } else if (found.code == static_cast<std::uint32_t>(E_FAIL)) {
      folder.status = KnownFolderStatus::generalFailure;
    }
    return folder;
  }

  std::optional<QString> executablePath() override {
    const win32::ExecutablePath found = win32::executablePath();
    if (!found.path) return std::nullopt;
    return QString::fromStdWString(*found.path);
  }

  std::optional<QString> versionString(const QString& executable, const QString& block,
                                       const QString& name) override {
    const auto value = win32::versionString(executable.toStdWString(), block.toStdWString(), name.toStdWString());
    if (!value) return std::nullopt;
    return QString::fromStdWString(*value);
  }

  std::uint32_t createFolder(const QString& folder) override { return win32::createFolder(folder.toStdWString()); }
};

}  // namespace

std::unique_ptr<AppSupportSystem> makePlatformAppSupportSystem() { return std::make_unique<WinAppSupportSystem>(); }
