#include "ui/kit/elevation.h"

#include <QCache>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

qreal blurRadiusFor(qreal elevation) { return elevation * 2.5; }
QPointF offsetFor(qreal elevation) { return {0, elevation * 0.6}; }
const QColor kShadow(0, 0, 0, 90);

// The shadow of a rounded rectangle of `shape` device pixels, with `pad` pixels of fade around it.
// The rectangle's coverage is blurred the way the drop shadow fades: each row, then each column,
// filtered forwards and backwards with an exponential fall-off, so that an edge has faded to 2/255
// after `reach` pixels.
QImage shadowImage(QSize shape, int pad, qreal reach, qreal cornerRadius) {
  QImage mask(shape + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(QPointF(pad, pad), QSizeF(shape)), cornerRadius, cornerRadius);
  }
  const int w = mask.width();
  const int h = mask.height();
  std::vector<float> v(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) std::copy_n(mask.constScanLine(y), w, v.begin() + qsizetype(y) * w);
  const float keep = float(std::pow(2.0 / 255.0, 1.0 / std::max<qreal>(reach, 1.0)));
  const auto pass = [&](size_t start, size_t step, int count) {
    float acc = v[start];
    for (int i = 1; i < count; ++i) {
      float& at = v[start + size_t(i) * step];
      at = acc = at + (acc - at) * keep;
    }
    for (int i = count - 2; i >= 0; --i) {
      float& at = v[start + size_t(i) * step];
      at = acc = at + (acc - at) * keep;
    }
  };
  for (int y = 0; y < h; ++y) pass(size_t(y) * w, 1, w);
  for (int x = 0; x < w; ++x) pass(size_t(x), size_t(w), h);

  QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int alpha = int(std::lround(v[size_t(y) * w + x] * kShadow.alpha() / 255.0f));
      line[x] = qPremultiply(qRgba(kShadow.red(), kShadow.green(), kShadow.blue(), std::clamp(alpha, 0, 255)));
    }
  }
  return shadow;
}

// A kept shadow: the shape it was blurred for and the blur, in device pixels.
struct ShadowKey {
  QSize shape;
  qreal reach, radius;
  friend bool operator==(const ShadowKey& a, const ShadowKey& b) {
    return std::tie(a.shape, a.reach, a.radius) == std::tie(b.shape, b.reach, b.radius);
  }
  friend size_t qHash(const ShadowKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.shape.width(), k.shape.height(), k.reach, k.radius);
  }
};

}  // namespace

namespace {

// A raised surface's shadow, drawn from the kept blur beneath the widget, which then paints
// straight onto the window: nothing is rendered aside or blurred again when it repaints.
class SurfaceShadow final : public QGraphicsEffect {
 public:
  SurfaceShadow(qreal elevation, QObject* parent) : QGraphicsEffect(parent), elevation_(elevation) {}

  void setElevation(qreal elevation) {
    if (elevation == elevation_) return;
    elevation_ = elevation;
    updateBoundingRect();
  }

  QRectF boundingRectFor(const QRectF& rect) const override {
    const qreal reach = blurRadiusFor(elevation_);
    return rect.united(rect.translated(offsetFor(elevation_)).adjusted(-reach, -reach, reach, reach));
  }

 protected:
  void draw(QPainter* painter) override {
    paintSurfaceShadow(*painter, sourceBoundingRect(Qt::LogicalCoordinates), elevation_, kCornerRadius);
    drawSource(painter);
  }

 private:
  static constexpr qreal kCornerRadius = 4;
  qreal elevation_;
};

}  // namespace

void setElevation(QWidget* widget, qreal elevation) {
  if (elevation <= 0) {
    widget->setGraphicsEffect(nullptr);
    return;
  }
  if (auto* shadow = dynamic_cast<SurfaceShadow*>(widget->graphicsEffect())) {
    shadow->setElevation(elevation);
    return;
  }
  widget->setGraphicsEffect(new SurfaceShadow(elevation, widget));
}

void paintSurfaceShadow(QPainter& painter, const QRectF& surface, qreal elevation, qreal cornerRadius) {
  if (elevation <= 0 || surface.isEmpty()) return;
  const qreal dpr = painter.device()->devicePixelRatio();
  const qreal reach = blurRadiusFor(elevation) * dpr;
  const qreal radius = cornerRadius * dpr;
  const int pad = int(std::ceil(reach));
  // Beyond `middle` pixels from its sides, a surface's shadow no longer changes along that side:
  // a larger surface's shadow is the kept one with its middle row and column stretched.
  const int middle = int(std::ceil(reach + radius)) + 2;
  const QSize device = (surface.size() * dpr).toSize();
  const QSize shape(std::min(device.width(), 2 * middle + 1), std::min(device.height(), 2 * middle + 1));

  static QCache<ShadowKey, QImage> kept(8 * 1024 * 1024);
  const ShadowKey key{shape, reach, radius};
  QImage* shadow = kept.object(key);
  if (!shadow) {
    shadow = new QImage(shadowImage(shape, pad, reach, radius));
    if (!kept.insert(key, shadow, qsizetype(shadow->sizeInBytes()))) return;  // never larger than the cache
    shadow = kept.object(key);
  }

  // Nine pieces, less the middle one, which the surface covers: the kept image's device pixels
  // against the painter's coordinates.
  const QRectF target = surface.translated(offsetFor(elevation)).adjusted(-pad / dpr, -pad / dpr, pad / dpr, pad / dpr);
  const int srcW = shadow->width();
  const int srcH = shadow->height();
  const int firstX = pad + shape.width() / 2;
  const int firstY = pad + shape.height() / 2;
  const qreal sx[4] = {0, qreal(firstX), qreal(srcW - firstX), qreal(srcW)};
  const qreal sy[4] = {0, qreal(firstY), qreal(srcH - firstY), qreal(srcH)};
  const qreal tx[4] = {target.left(), target.left() + firstX / dpr, target.right() - firstX / dpr, target.right()};
  const qreal ty[4] = {target.top(), target.top() + firstY / dpr, target.bottom() - firstY / dpr, target.bottom()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (row == 1 && col == 1) continue;
      const QRectF from(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1]));
      const QRectF to(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]));
      if (from.isEmpty() || to.isEmpty()) continue;
      painter.drawImage(to, *shadow, from);
    }
  }
}
