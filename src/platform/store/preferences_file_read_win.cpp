// Reading the store file on Windows.
#include <windows.h>

#include <QByteArray>
#include <QString>

#include <limits>

#include "platform/store/preferences_file_access.h"

namespace {

struct Handle {
  HANDLE h;
  ~Handle() { ::CloseHandle(h); }
};

PreferencesFileAccess::Read failed(DWORD error) { return {true, {}, qt_error_string(int(error))}; }

PreferencesFileAccess::Read tooLarge(qint64 size, qint64 limit) {
  return {true, {}, QStringLiteral("It holds at least %1 bytes, more than the %2 it may.").arg(size).arg(limit), true};
}

}  // namespace

PreferencesFileAccess::Read readRegularFile(const QString& path, qint64 maxBytes) {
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
  const qint64 limit = maxBytes < 0 ? std::numeric_limits<qint64>::max() - 1 : maxBytes;
  const qint64 size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  if (size > limit) return tooLarge(size, limit);
  QByteArray bytes;
  bytes.reserve(qsizetype(size));
  char chunk[65536];
  for (;;) {
    // The size looked at may be out of date: never more than one byte past the limit is read.
    const qint64 room = limit - bytes.size() + 1;
    DWORD got = 0;
    if (!::ReadFile(h, chunk, DWORD(qMin<qint64>(qint64(sizeof chunk), room)), &got, nullptr)) return failed(::GetLastError());
    if (got == 0) break;
    bytes.append(chunk, qsizetype(got));
    if (bytes.size() > limit) return tooLarge(bytes.size(), limit);
  }
  return {true, std::move(bytes), {}};
}
