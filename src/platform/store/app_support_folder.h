#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

// The operating-system calls the folder lookup needs. On Windows they are the shell's known
// folder, the module file name and the executable's version information.
class AppSupportSystem {
 public:
  enum class KnownFolderStatus { ok, invalidArgument, generalFailure, refused };
  struct KnownFolder {
    KnownFolderStatus status = KnownFolderStatus::refused;
    std::uint32_t code = 0;  // the system's result code, for the error text
    QString path;
  };

  virtual ~AppSupportSystem() = default;
  // The user's roaming application-data folder.
  virtual KnownFolder roamingAppData() = 0;
  // The running executable's full path; nothing when the system cannot give it.
  virtual std::optional<QString> executablePath() = 0;
  // One text of the executable's version information, from the string table `block`
  // (language and code page, e.g. "040904e4"); nothing when there is none.
  virtual std::optional<QString> versionString(const QString& executable, const QString& block,
                                               const QString& name) = 0;
  // Creates the folder with every missing folder above it: 0 when it is there afterwards, else
  // the system's error code.
  virtual std::uint32_t createFolder(const QString& folder) = 0;
};

// The platform's own answers: Win32 on Windows, the XDG data folder elsewhere.
std::unique_ptr<AppSupportSystem> makePlatformAppSupportSystem();

class AppSupportFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Finds the per-user folder the store file lies in: known folder + company + product.
class AppSupportFolder {
 public:
  explicit AppSupportFolder(std::shared_ptr<AppSupportSystem> system);

  // The folder, created when missing; nothing when the system has no such folder. Throws
  // AppSupportFolderError. A found folder is kept for the run; anything else is tried again.
  std::optional<QString> path();

  // Cleans a company or product name for use as a folder name; empty becomes nothing.
  static std::optional<QString> cleanName(const std::optional<QString>& name);
  // Folders whose full path is longer than this are used as they are, never created.
  static constexpr qsizetype maxCreatablePath = 260;
  static constexpr qsizetype maxNameLength = 255;

 private:
  std::optional<QString> lookUp();
  std::optional<QString> versionName(const QString& executable, const QString& name);

  std::shared_ptr<AppSupportSystem> system_;
  std::optional<QString> found_;
};

// Separator of the platform's paths; backslash on Windows.
inline QChar nativeSeparator() {
#ifdef _WIN32
  return QLatin1Char('\\');
#else
  return QLatin1Char('/');
#endif
}
