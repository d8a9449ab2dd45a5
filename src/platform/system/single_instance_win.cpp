// The check for a running copy on Windows.
#include <windows.h>

#include "platform/system/single_instance.h"

namespace single_instance_platform {

// Named pipes are machine-wide: the session number keeps each signed-in session to its own copy.
QByteArray sessionTag() {
  DWORD session = 0;
  if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return "session ?";
  return "session " + QByteArray::number(qulonglong(session));
}

// Pipe names under LOCAL\ belong to the signed-in session alone: another session, or another
// user, cannot have made the name first.
std::optional<QString> socketPlace() { return QStringLiteral("LOCAL\\"); }

void allowToComeForward(qint64 pid) { ::AllowSetForegroundWindow(DWORD(pid)); }

// The holder's lock is open for reading only; the name is found from the folder, whose canonical
// path already sees through links and junctions here.
void addToLock(const QString&, const QByteArray&) {}

bool isOwnName(const QString& name) { return name.startsWith(QStringLiteral("LOCAL\\")); }

}  // namespace single_instance_platform
