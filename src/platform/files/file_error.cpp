/*
 * Sorts errno values into the few causes a host can act on; a code outside the list, such as EIO,
 * gives unknown, and 0 alone gives none.
 */
#include "platform/files/file_error.h"

#include <cerrno>

FileError::Cause causeOfErrno(int code) {
  switch (code) {
    case 0:
      return FileError::Cause::none;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return FileError::Cause::diskFull;
    case EROFS:
      return FileError::Cause::readOnly;
    case EACCES:
    case EPERM:
      return FileError::Cause::noPermission;
    case ENOENT:
    case ENOTDIR:
      return FileError::Cause::notFound;
    case EEXIST:
      return FileError::Cause::alreadyExists;
    default:
      return FileError::Cause::unknown;
  }
}
