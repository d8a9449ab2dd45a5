/*
 * Shows a list of picture files as square tiles in a vertically scrolling grid, with a remove
 * badge on each. Widgets are kept only for the cells in view: setting the list, resizing and
 * scrolling all end in placeTiles(), which drops the tiles that left the range, makes the missing
 * ones and positions them. A tile fetches its own picture at its size in device pixels, from the
 * loader's cache or through a coroutine, and turns to a placeholder when the file is missing or
 * does not decode. Pressing a badge only emits the entry's index; the list itself changes through
 * setPaths().
 */
#include "ui/widgets/thumbnail_grid.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/assets.h"
#include "platform/file_existence.h"
#include "platform/image_loader.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/floating_scroll_bar.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/theme.h"
#include "util/detached_task.h"
#include "util/my_custom_scroll_behavior.h"

namespace {

// The red disc behind the remove badge's icon button.
class BadgeDisc : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::red);
    p.drawEllipse(QRectF(rect()));
  }
};

QString placeholderFile() { return assets::resolve(QString::fromLatin1(assets::errorImagePath)); }

bool fileExists(const QString& path) {
  try {
    return services::fileExistence().fileExists(path);
  } catch (const std::exception&) {
    return false;  // a file system that gives no answer shows the tile as missing
  }
}

}  // namespace

ThumbnailTile::ThumbnailTile(QString path, bool exists, QWidget* parent)
    : QWidget(parent),
      path_(std::move(path)),
      showsPhoto_(exists),
      badgeDisc_(new BadgeDisc(this)),
      badge_(new IconButton(IconButton::Icon::Clear, badgeDisc_)) {
  badgeDisc_->setFixedSize(int(badgeSide), int(badgeSide));
  badge_->move((badgeDisc_->width() - badge_->width()) / 2, (badgeDisc_->height() - badge_->height()) / 2);
  badge_->setToolTip(QStringLiteral("削除"));
  badge_->setFocusPolicy(Qt::NoFocus);
  connect(badge_, &QAbstractButton::clicked, this, &ThumbnailTile::removePressed);
}

QString ThumbnailTile::pictureFile() const { return showsPhoto_ ? path_ : placeholderFile(); }

// The square the picture must fit, in device pixels: an inner width of 100 at a ratio of 1.5 asks
// for 150 by 150. A tile narrower than its margins gives an invalid size, which sync() ignores.
QSize ThumbnailTile::deviceBox() const {
  const qreal inner = width() - 2 * ThumbnailGrid::tileMargin;
  const int device = int(inner * devicePixelRatioF());
  return device > 0 ? QSize(device, device) : QSize();
}

QRectF ThumbnailTile::pictureRect() const {
  if (image_.isNull()) return {};
  const qreal m = ThumbnailGrid::tileMargin;
  // The image is measured in device pixels and the tile in logical ones, hence the division.
  return photoRectIn(QSizeF(image_.size()) / devicePixelRatioF(), QRectF(rect()).adjusted(m, m, -m, -m));
}

void ThumbnailTile::resizeEvent(QResizeEvent*) {
  sync();
  placeBadge();
}

void ThumbnailTile::sync() {
  const QSize box = deviceBox();
  // A resize that leaves the box unchanged starts no second decode.
  if (box.isEmpty() || box == requestedBox_) return;
  requestedBox_ = box;
  const QString file = pictureFile();
  if (auto hit = ImageLoader::instance().cached(file, box)) {
    image_ = *hit;
    // The showsPhoto_ test ends the recursion: showPlaceholder() clears it before calling sync()
    // again, so a placeholder that is itself null is not tried twice.
    if (image_.isNull() && showsPhoto_) showPlaceholder();
    return;
  }
  runDetached(fetch(this, file, box));
}

void ThumbnailTile::showPlaceholder() {
  // A file that exists but is no image shows the same picture as a missing one.
  showsPhoto_ = false;
  // The box has not changed, only the file, so without this reset sync() would return early.
  requestedBox_ = QSize();
  sync();
}

// The path and box are taken by value because they must outlive the caller while the coroutine is
// suspended.
QCoro::Task<> ThumbnailTile::fetch(QPointer<ThumbnailTile> tile, QString file, QSize box) {
  QImage image = co_await ImageLoader::instance().load(file, box);
  // The tile may have been dropped or resized while the decode ran.
  if (!tile || tile->pictureFile() != file || tile->requestedBox_ != box) co_return;
  if (image.isNull() && tile->showsPhoto_) {
    tile->showPlaceholder();
    co_return;
  }
  tile->image_ = std::move(image);
  // The badge sat at the corner of the empty cell until now; the picture's real shape is known
  // only once it is decoded.
  tile->placeBadge();
  tile->update();
}

void ThumbnailTile::placeBadge() {
  // On the picture's top right corner, reaching a little past it into the tile's margin.
  const QRectF picture = pictureRect();
  const qreal m = ThumbnailGrid::tileMargin;
  const QRectF anchor = picture.isEmpty() ? QRectF(rect()).adjusted(m, m, -m, -m) : picture;
  // The disc's right edge lands one margin past the picture's, but never outside the tile, where
  // it would be cut off. The qMax keeps the upper bound at or above zero, as std::clamp requires,
  // when the tile is smaller than the disc.
  const qreal x = std::clamp(anchor.right() + m - badgeSide, 0.0, qMax(0.0, width() - badgeSide));
  const qreal y = std::clamp(anchor.top() - m, 0.0, qMax(0.0, height() - badgeSide));
  badgeDisc_->move(QPointF(x, y).toPoint());
}

void ThumbnailTile::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(pictureRect(), image_);
}

ThumbnailGrid::ThumbnailGrid(QWidget* parent) : QAbstractScrollArea(parent), overlayBar_(new FloatingScrollBar(this)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  MyCustomScrollBehavior::apply(this);
}

void ThumbnailGrid::setPaths(QStringList paths) {
  paths_ = std::move(paths);
  // Every tile goes, even for a path that stays in the list, since a tile's path and the index its
  // badge reports are fixed when it is made.
  for (ThumbnailTile* tile : std::as_const(tiles_)) dropTile(tile);
  tiles_.clear();
  updateScrollRange();
  placeTiles();
}

qreal ThumbnailGrid::cellSide() const { return overlayBar_->contentWidth() / qreal(columns); }

void ThumbnailGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
  placeTiles();
}

void ThumbnailGrid::scrollContentsBy(int, int) { placeTiles(); }

void ThumbnailGrid::updateScrollRange() {
  // While the grid scrolls, its columns share the width left of the bar, so the right column's
  // badges and pictures are never under it.
  const qsizetype rows = (paths_.size() + columns - 1) / columns;
  // Rows are rounded up, so if columns is 4, 9 paths take 3 rows. The height is a function of the
  // width because the width left for the cells depends on whether the bar shows.
  overlayBar_->fitContent([rows](int width) { return int(std::ceil(rows * (width / qreal(columns)))); },
                          [](int width) { return int(width / qreal(columns) / 4); });
}

void ThumbnailGrid::dropTile(ThumbnailTile* tile) {
  // Later, not now: the tile's own badge may be the button whose press is being handled.
  tile->hide();
  tile->deleteLater();
}

void ThumbnailGrid::placeTiles() {
  const qreal side = cellSide();
  int first = 0;
  int end = 0;
  // Without a width or any paths the range stays empty, and the loop below drops every tile.
  if (side > 0 && !paths_.isEmpty()) {
    const qreal top = verticalScrollBar()->value();
    first = std::min<int>(int(top / side) * columns, int(paths_.size()));
    // A row that is partly visible counts. With a side of 100, a top of 150 and a height of 300,
    // rows 1 to 4 are in view.
    end = std::min<int>(int(std::ceil((top + viewport()->height()) / side)) * columns, int(paths_.size()));
  }
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    if (it.key() < first || it.key() >= end) {
      dropTile(it.value());
      it = tiles_.erase(it);
    } else {
      ++it;
    }
  }
  const int offset = verticalScrollBar()->value();
  for (int k = first; k < end; ++k) {
    ThumbnailTile* tile = tiles_.value(k);
    if (!tile) {
      // The file's existence is looked up once per tile, so a file that appears later is noticed
      // when its tile is made again.
      tile = new ThumbnailTile(paths_[k], fileExists(paths_[k]), viewport());
      ++tilesMade_;
      connect(tile, &ThumbnailTile::removePressed, this, [this, k] { Q_EMIT removeRequested(k); });
      tiles_.insert(k, tile);
      tile->show();
    }
    const QRectF cell((k % columns) * side, (k / columns) * side - offset, side, side);
    tile->setGeometry(cell.toRect());
  }
}
