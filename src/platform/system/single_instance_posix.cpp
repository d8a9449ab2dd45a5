// The check for a running copy on systems other than Windows.
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/debug_console.h"
#include "platform/system/single_instance.h"

namespace single_instance_platform {

namespace {

// A folder, not a link, of this user's, that nobody else may enter or write into.
bool isPrivateFolder(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

// The user's runtime folder where the session gives one, else a folder of the user's own in the
// temporary folder. A shared folder would let another user take the name first.
std::optional<QString> socketPlace() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && isPrivateFolder(runtime)) return runtime + QLatin1Char('/');
  const QString own = QDir::tempPath() + QStringLiteral("/pikarimo-runtime-%1").arg(qulonglong(::getuid()));
  ::mkdir(QFile::encodeName(own).constData(), 0700);
  if (isPrivateFolder(own)) return own + QLatin1Char('/');
  debug_console::print(QStringLiteral("\"%1\" is not a private folder of this user's.").arg(own));
  return std::nullopt;
}

QByteArray sessionTag() { return "uid " + QByteArray::number(qulonglong(::getuid())); }

// The window systems here let an application raise its own window.
void allowToComeForward(qint64) {}

}  // namespace single_instance_platform
