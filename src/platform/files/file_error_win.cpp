// Error codes on Windows, which are the system's own (GetLastError) values.
#include <windows.h>

#include "platform/files/file_error.h"

namespace {

// No case gives none: even ERROR_SUCCESS ends at unknown, so an error built from a Windows code
// reports failed() whatever the code.
FileError::Cause causeOfWindowsError(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError::Cause::diskFull;
    case ERROR_WRITE_PROTECT:
      return FileError::Cause::readOnly;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return FileError::Cause::noPermission;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FileError::Cause::notFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileError::Cause::alreadyExists;
    default:
      return FileError::Cause::unknown;
  }
}

}  // namespace

// A DWORD from GetLastError travels as an int and is cast back here to match the system's
// constants.
FileError FileError::fromSystem(int code) { return {qt_error_string(code), causeOfWindowsError(DWORD(code))}; }
