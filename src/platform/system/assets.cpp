#include "platform/system/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "platform/win32/app_support.h"
#endif

namespace assets {

namespace {
QString executableDir() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Before the application object exists, ask the system where the running program lies.
#ifdef Q_OS_WIN
  const win32::ExecutablePath exe = win32::executablePath();
  if (!exe.path) return QString();
  return QFileInfo(QString::fromStdWString(*exe.path)).absolutePath();
#else
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#endif
}
}  // namespace

QString resolve(const QString& assetPath) {
  static const QString base = executableDir();
  return base + u'/' + assetPath;
}

}  // namespace assets
