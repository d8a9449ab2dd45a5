#include "ui/widgets/dropped_images.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QStringList imagePathsFromDrop(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) &&
        !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
      continue;
    if (QFileInfo(path).isDir()) continue;
    paths.append(QDir::toNativeSeparators(path));
  }
  return paths;
}
