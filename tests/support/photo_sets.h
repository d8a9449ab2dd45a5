#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "model/photo_model.h"

// A set of n photos whose paths need not exist: "/photos/0.jpg", "/photos/1.jpg", ...
inline PhotoModelPtr setOfPhotos(int n) {
  QStringList paths;
  for (int k = 0; k < n; ++k) paths << QStringLiteral("/photos/%1.jpg").arg(k);
  return std::make_shared<PhotoModel>(QStringLiteral("set"), paths);
}
