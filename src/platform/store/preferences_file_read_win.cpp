// Reading the store file on Windows.
#include <windows.h>

#include <QByteArray>
#include <QString>

#include "platform/store/preferences_file_access.h"

namespace {

struct Handle {
  HANDLE h;
  ~Handle() { ::CloseHandle(h); }
};

PreferencesFileAccess::Read failed(DWORD error) { return {true, {}, qt_error_string(int(error))}; }

}  // namespace

PreferencesFileAccess::Read readRegularFile(const QString& path) {
  // Opened first and looked at through the handle, so that what is read is what was looked at.
  const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Only "not found" means there is no store yet; "access denied" or a network error say
    // nothing about the file, and taking them for absence would let the next save replace it.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    return failed(error);
  }
  const Handle file{h};
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) != FILE_TYPE_DISK) return {true, {}, QStringLiteral("It is not a regular file.")};
  if (!::GetFileInformationByHandle(h, &info)) return failed(::GetLastError());
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
    return {true, {}, QStringLiteral("It is not a regular file.")};
  QByteArray bytes;
  bytes.reserve(qsizetype((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow));
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(h, chunk, sizeof chunk, &got, nullptr)) return failed(::GetLastError());
    if (got == 0) break;
    bytes.append(chunk, qsizetype(got));
  }
  return {true, std::move(bytes), {}};
}
