/*
 * Draws one photo from an image decoded for the widget's size in device pixels. Painting drives
 * the loading: a paint that finds the size changed takes the image from the loader's cache or
 * starts a detached decode, which stores its result and asks for another paint. The path and the
 * requested box together name the request, and a result is kept only if both still match.
 */
#include "ui/kit/photo_view.h"

#include <QPainter>

#include <algorithm>
#include <utility>

#include "platform/images/image_loader.h"
#include "platform/system/assets.h"
#include "platform/system/detached_task.h"
#include "ui/kit/theme.h"

QRectF photoRectIn(QSizeF imageSize, const QRectF& area) {
  if (imageSize.isEmpty() || area.isEmpty()) return {};
  // For 4000x3000 in an 800x800 area the factors are 1, 0.2 and 0.27, so 0.2 wins and gives
  // 800x600; a 400x300 image stays at 1.
  const qreal scale = std::min({qreal(1), area.width() / imageSize.width(), area.height() / imageSize.height()});
  const QSizeF shown = imageSize * scale;
  return {area.center() - QPointF(shown.width() / 2, shown.height() / 2), shown};
}

QString placeholderFile() { return assets::resolve(QString::fromLatin1(assets::errorImagePath)); }

QCoro::Task<QImage> loadPhotoOrPlaceholder(ImageLoader& images, QString filePath, QSize box, int priority,
                                           const QObject* asker, std::function<void()> unusable) {
  const auto wanted = ImageLoader::Priority(std::clamp(priority, 0, int(ImageLoader::Priority::onScreen)));
  QCoro::Task<std::optional<QImage>> fetching = images.fetch(filePath, box, wanted, asker);
  const std::optional<QImage> image = co_await std::move(fetching);
  // No value means the request was dropped, while a null image means the file held no photo; only
  // the second leads to the placeholder.
  if (!image) co_return QImage();
  if (!image->isNull()) co_return *image;
  if (unusable) unusable();
  co_return co_await images.load(placeholderFile(), box);
}

PhotoView::PhotoView(AppContext context, QWidget* parent) : QWidget(parent), context_(context) {}

void PhotoView::setPhotoPath(QString filePath) {
  if (filePath == path_) return;
  // Must come before path_ and requestedBox_ change, since those two tell the loader which request
  // to withdraw.
  withdrawRequest();
  path_ = std::move(filePath);
  // The photo on show stays until the next one is decoded, so quick changes never flash blank.
  if (path_.isEmpty()) image_ = QImage();
  // An unset QSize is (-1, -1) and equals no real box, so the next paint looks for the new photo
  // even though the widget's size is the same.
  imageBox_ = QSize();
  requestedBox_ = QSize();
  update();
}

void PhotoView::setNote(const QString& text, qreal pixelSize) {
  if (text == note_ && pixelSize == notePixelSize_) return;
  note_ = text;
  notePixelSize_ = pixelSize;
  update();
}

QRectF PhotoView::photoRect() const {
  if (!enlarges_ || image_.isNull()) return photoRectIn(image_.size(), rect());
  // Without the limit of 1, a 400x300 image in an 800x800 widget gets factor 2 and is drawn at
  // 800x600.
  const qreal scale = std::min(width() / qreal(image_.width()), height() / qreal(image_.height()));
  const QSizeF shown = QSizeF(image_.size()) * scale;
  return {QRectF(rect()).center() - QPointF(shown.width() / 2, shown.height() / 2), shown};
}

QSize PhotoView::deviceBox() const {
  const qreal dpr = devicePixelRatioF();
  // At a pixel ratio of 1.5, a width of 400 gives 600 and one of 333 gives 499, as the fraction is
  // cut off.
  return {int(width() * dpr), int(height() * dpr)};
}

void PhotoView::withdrawRequest() {
  if (!path_.isEmpty() && requestedBox_.isValid()) context_.images().withdraw(path_, requestedBox_, this);
}

void PhotoView::dropImage() {
  withdrawRequest();
  image_ = QImage();
  imageBox_ = QSize();
  requestedBox_ = QSize();
}

void PhotoView::syncImage() {
  const QSize box = deviceBox();
  if (path_.isEmpty() || box.isEmpty() || box == imageBox_) return;
  if (auto hit = context_.images().cached(path_, box)) {
    image_ = *hit;
    imageBox_ = box;
    return;
  }
  // The photo decoded for the previous size stays on show until the new one is ready.
  if (box == requestedBox_) return;
  withdrawRequest();
  requestedBox_ = box;
  runDetached(fetch(this, path_, box));
}

// A QCoro task starts running inside the call, so the view is still alive up to the first
// co_await; after that, current() has to be checked before the view is touched. The arguments are
// values because they must outlast the caller.
QCoro::Task<> PhotoView::fetch(QPointer<PhotoView> view, QString filePath, QSize box) {
  // The view may have gone, or moved on to another photo or size, while the decode ran.
  const auto current = [view, filePath, box] { return view && view->path_ == filePath && view->requestedBox_ == box; };
  // A file that is there but holds no photo shows the placeholder, not a blank area; the loader
  // has told the console why, once.
  QCoro::Task<QImage> loading = loadPhotoOrPlaceholder(view->context_.images(), filePath, box, view->priority_, view.data(), {});
  QImage image = co_await std::move(loading);
  if (!current()) co_return;
  view->image_ = std::move(image);
  // Set even when the image is null, so later paints at this size do not ask again.
  view->imageBox_ = box;
  view->update();
  // Stays last, as a slot may delete the view.
  emit view->photoLoaded();
}

void PhotoView::paintEvent(QPaintEvent*) {
  syncImage();
  QPainter painter(this);
  if (image_.isNull()) {
    if (note_.isEmpty()) return;
    painter.setPen(theme::text);
    painter.setFont(theme::font(notePixelSize_));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextWordWrap, note_);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(photoRect(), image_);
}
