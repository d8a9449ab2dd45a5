// The check for a running copy on systems other than Windows.
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// A folder of the user's own, made private where it is new; nothing when what is there is not
// private (another user may have made it first, in a shared folder), with a console line.
std::optional<QString> ownFolder(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  ::mkdir(QFile::encodeName(path).constData(), 0700);
  if (isPrivateFolder(path)) return path + QLatin1Char('/');
  debug_console::print(QStringLiteral("\"%1\" is not a private folder of this user's.").arg(path));
  return std::nullopt;
}

// The user's runtime folder where the session gives one, else a folder of the user's own in the
// temporary folder, else one in the user's cache folder. A folder that is not private is never
// used: another user could take the name first.
std::optional<QString> socketPlace() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && isPrivateFolder(runtime)) return runtime + QLatin1Char('/');
  if (auto own = ownFolder(QDir::tempPath() + QStringLiteral("/pikarimo-runtime-%1").arg(qulonglong(::getuid())))) return own;
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
  return ownFolder(cache + QStringLiteral("/pikarimo/runtime"));
}

void addToLock(const QString& lockPath, const QByteArray& line) {
  QFile lock(lockPath);
  if (!lock.open(QIODevice::Append) || lock.write(line) != line.size())
    debug_console::print(QStringLiteral("Cannot add the listening name to the lock \"%1\": %2").arg(lockPath, lock.errorString()));
}

bool isOwnName(const QString& name) { return QDir::isAbsolutePath(name) && isPrivateFolder(QFileInfo(name).path()); }

QByteArray sessionTag() { return "uid " + QByteArray::number(qulonglong(::getuid())); }

// The window systems here let an application raise its own window.
void allowToComeForward(qint64) {}

}  // namespace single_instance_platform
