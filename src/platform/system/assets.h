#pragma once

#include <QString>

namespace assets {

// Maps an asset path as the product names it ("assets/images/0.jpg") to the file installed
// beside the executable.
QString resolve(const QString& assetPath);

// The asset path of a sound named under the asset folder ("sounds/po.mp3").
inline QString soundPath(const QString& underAssets) { return QStringLiteral("assets/") + underAssets; }

// The sample set's photo k: "assets/images/k.jpg".
inline QString sampleImagePath(int k) { return QStringLiteral("assets/images/%1.jpg").arg(k); }

inline constexpr int sampleCount = 10;
inline constexpr auto errorImagePath = "assets/images/errorImage.png";

}  // namespace assets
