#include "platform/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace assets {

namespace {
QString executableDir() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Before the application object exists, ask the system where the running program lies.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}
}  // namespace

QString resolve(const QString& assetPath) {
  static const QString base = executableDir();
  return base + u'/' + assetPath;
}

}  // namespace assets
