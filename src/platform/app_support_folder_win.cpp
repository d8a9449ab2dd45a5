#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/app_support_folder.h"

namespace {

class WinAppSupportSystem final : public AppSupportSystem {
 public:
  KnownFolder roamingAppData() override {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path);
    KnownFolder folder;
    folder.code = static_cast<std::uint32_t>(result);
    if (SUCCEEDED(result) && path) {
      folder.status = KnownFolderStatus::ok;
      folder.path = QString::fromWCharArray(path);
    } else if (result == E_INVALIDARG) {
      folder.status = KnownFolderStatus::invalidArgument;
    } else if (result == E_FAIL) {
      folder.status = KnownFolderStatus::generalFailure;
    }
    // The shell hands out the buffer whether or not the call succeeded.
    CoTaskMemFree(path);
    return folder;
  }

  std::optional<QString> executablePath() override {
    // A path longer than the classic limit would come back silently cut off, so the buffer grows
    // until the whole path fits (the system's own limit is 32767 characters).
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 65536) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
      if (length == 0) return std::nullopt;
      if (length < size) return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
      buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
  }

  std::optional<QString> versionString(const QString& executable, const QString& block,
                                       const QString& name) override {
    const std::wstring file = executable.toStdWString();
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &unused);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data())) return std::nullopt;

    const std::wstring query =
        (QStringLiteral("\\StringFileInfo\\") + block + QLatin1Char('\\') + name).toStdWString();
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || !value) return std::nullopt;
    // The reported length counts the terminating NUL, which must not end up in a folder name.
    const auto* text = static_cast<const wchar_t*>(value);
    UINT end = 0;
    while (end < length && text[end] != L'\0') ++end;
    return QString::fromWCharArray(text, static_cast<qsizetype>(end));
  }
};

}  // namespace

std::unique_ptr<AppSupportSystem> makePlatformAppSupportSystem() { return std::make_unique<WinAppSupportSystem>(); }
