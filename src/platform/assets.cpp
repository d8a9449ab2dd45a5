#include "platform/assets.h"

#include <QtGlobal>

static void registerBundledAssets() {
  // The bundle lives in a static library; naming its initialiser keeps the linker from dropping it.
  Q_INIT_RESOURCE(assets);
}

namespace assets {

QString resolve(const QString& assetPath) {
  static const bool registered = (registerBundledAssets(), true);
  Q_UNUSED(registered);
  return QStringLiteral(":/") + assetPath;
}

}  // namespace assets
