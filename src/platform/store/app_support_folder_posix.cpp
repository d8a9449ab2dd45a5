// Away from Windows the per-user data folder stands in for the roaming application-data folder,
// and the names that Windows reads from the executable's version resource are fixed here.
#include <QCoreApplication>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include "platform/store/app_support_folder.h"
#include "platform/store/app_version_names.h"

namespace {

// Answers the folder lookup's questions from environment variables, Qt and the C++ file system
// library. The version strings are constants from app_version_names, so the executable passed in
// is ignored, and an unexpected block or name gives nothing. No state is kept between calls, so
// the methods need no order.
class XdgAppSupportSystem final : public AppSupportSystem {
 public:
  KnownFolder roamingAppData() override {
    QString folder = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset and an empty variable count the same. With HOME=/home/ann the fallback is
    // /home/ann/.local/share.
    if (folder.isEmpty()) {
      const QString home = qEnvironmentVariable("HOME");
      if (home.isEmpty()) return {KnownFolderStatus::refused, 0, {}};
      folder = home + QStringLiteral("/.local/share");
    }
    return {KnownFolderStatus::ok, 0, folder};
  }

  std::optional<QString> executablePath() override {
    QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Without an application object Qt has no path to give, so the kernel's link to the running
    // program is resolved instead.
    if (path.isEmpty()) path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (path.isEmpty()) return std::nullopt;
    return path;
  }

  std::optional<QString> versionString(const QString&, const QString& block, const QString& name) override {
    if (block != QLatin1String(app_version_names::block)) return std::nullopt;
    if (name == QLatin1String("CompanyName")) return QString::fromUtf8(app_version_names::company);
    if (name == QLatin1String("ProductName")) return QString::fromUtf8(app_version_names::product);
    return std::nullopt;
  }

  std::uint32_t createFolder(const QString& folder) override {
    std::error_code error;
    // A folder that already exists leaves the error clear, so the result is 0, as for a new one.
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    return static_cast<std::uint32_t>(error.value());
  }
};

}  // namespace

std::unique_ptr<AppSupportSystem> makePlatformAppSupportSystem() { return std::make_unique<XdgAppSupportSystem>(); }
