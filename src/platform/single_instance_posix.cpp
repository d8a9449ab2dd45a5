// The check for a running copy on systems other than Windows.
#ifndef _WIN32

#include <unistd.h>

#include "platform/single_instance.h"

namespace single_instance_platform {

// Local sockets live in the shared temporary folder, so the name must differ between users.
QByteArray sessionTag() { return "uid " + QByteArray::number(qulonglong(::getuid())); }

// The window systems here let an application raise its own window.
void allowToComeForward(qint64) {}

}  // namespace single_instance_platform

#endif
