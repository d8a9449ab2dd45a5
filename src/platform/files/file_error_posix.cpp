// Error codes on systems other than Windows, which are errno values.
#include "platform/files/file_error.h"

FileError FileError::fromSystem(int code) {
  const Cause cause = causeOfErrno(code);
  return {qt_error_string(code), cause == Cause::none ? Cause::unknown : cause};
}
