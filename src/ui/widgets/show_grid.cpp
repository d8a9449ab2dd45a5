#include "ui/widgets/show_grid.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "platform/images/image_loader.h"
#include "platform/system/detached_task.h"
#include "ui/kit/floating_scroll_bar.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/my_custom_scroll_behavior.h"

ShowGrid::ShowGrid(AppContext context, QWidget* parent) : QAbstractScrollArea(parent), context_(context) {
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bar floats over the right edge; the cells keep clear of it while it shows.
  overlayBar_ = new FloatingScrollBar(this);
  MyCustomScrollBehavior::apply(this);
}

void ShowGrid::setPaths(QStringList paths) {
  paths_ = std::move(paths);
  for (auto it = tiles_.cbegin(); it != tiles_.cend(); ++it) withdraw(it.key(), it.value());
  tiles_.clear();
  verticalScrollBar()->setValue(0);
  updateScrollRange();
  viewport()->update();
}

qreal ShowGrid::cellSide() const { return overlayBar_->contentWidth() / qreal(columns); }

QRectF ShowGrid::tileRect(int k) const {
  const qreal side = cellSide();
  return {(k % columns) * side, (k / columns) * side, side, side};
}

QRectF ShowGrid::photoRect(int k) const {
  if (k < 0 || k >= paths_.size()) return {};
  const auto it = tiles_.constFind(paths_[k]);
  if (it == tiles_.constEnd()) return {};
  const qreal m = tileMargin;
  return photoRectIn(it->image.size(), tileRect(k).adjusted(m, m, -m, -m));
}

bool ShowGrid::hasPendingTiles() const {
  return std::any_of(tiles_.cbegin(), tiles_.cend(),
                     [](const Tile& t) { return t.requestedBox.isValid() && t.requestedBox != t.imageBox; });
}

qreal ShowGrid::topRow() const {
  const qreal side = cellSide();
  return side > 0 ? verticalScrollBar()->value() / side : 0;
}

void ShowGrid::setTopRow(qreal row) { verticalScrollBar()->setValue(qRound(row * cellSide())); }

void ShowGrid::keepScrollBarHidden() {
  overlayBar_->keepHidden();
  updateScrollRange();
}

QSize ShowGrid::photoBox() const {
  const qreal inner = cellSide() - 2 * tileMargin;
  const int device = int(inner * viewport()->devicePixelRatioF());
  return device > 0 ? QSize(device, device) : QSize();
}

std::pair<int, int> ShowGrid::visibleRange() const {
  const qreal side = cellSide();
  if (side <= 0 || paths_.isEmpty()) return {0, 0};
  const qreal top = verticalScrollBar()->value();
  const int firstRow = int(top / side);
  const int endRow = int(std::ceil((top + viewport()->height()) / side));
  return {std::min<qsizetype>(firstRow * columns, paths_.size()), std::min<qsizetype>(endRow * columns, paths_.size())};
}

void ShowGrid::updateScrollRange() {
  // While the grid scrolls, its columns share the width left of the bar.
  overlayBar_->fitSquareCells(paths_.size(), columns);
}

void ShowGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
}

void ShowGrid::scrollContentsBy(int, int) { viewport()->update(); }

void ShowGrid::syncTile(const QString& path, Tile& tile, QSize box) {
  if (box == tile.imageBox) return;
  if (auto hit = context_.images().cached(path, box)) {
    tile.image = *hit;
    tile.imageBox = box;
    return;
  }
  // A photo decoded for the previous width stays on show until the new one is ready.
  if (box == tile.requestedBox) return;
  tile.requestedBox = box;
  runDetached(fetch(this, path, box));
}

QCoro::Task<> ShowGrid::fetch(QPointer<ShowGrid> grid, QString path, QSize box) {
  // A file that is there but holds no photo shows the placeholder, not an empty cell; the loader
  // has told the console why, once.
  QCoro::Task<QImage> loading =
      loadPhotoOrPlaceholder(grid->context_.images(), path, box, int(ImageLoader::Priority::onScreen), grid.data(), {});
  QImage image = co_await std::move(loading);
  // The grid may have gone, or the tile scrolled away or been resized, while the decode ran.
  if (!grid) co_return;
  auto it = grid->tiles_.find(path);
  if (it == grid->tiles_.end() || it->requestedBox != box) co_return;
  it->image = std::move(image);
  it->imageBox = box;
  grid->viewport()->update();
}

void ShowGrid::withdraw(const QString& path, const Tile& tile) {
  if (tile.requestedBox.isValid() && tile.requestedBox != tile.imageBox) context_.images().withdraw(path, tile.requestedBox, this);
}

void ShowGrid::paintEvent(QPaintEvent*) {
  const QSize box = photoBox();
  const auto [first, end] = visibleRange();
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(0, -verticalScrollBar()->value());
  QSet<QString> inView;
  for (int k = first; k < end; ++k) {
    const QString& path = paths_[k];
    inView.insert(path);
    if (box.isEmpty()) continue;
    Tile& tile = tiles_[path];
    syncTile(path, tile, box);
    if (!tile.image.isNull()) painter.drawImage(photoRect(k), tile.image);
  }
  // Memory stays bounded however far one scrolls: only the tiles in view hold their photos here.
  tiles_.removeIf([&](const auto& entry) {
    if (inView.contains(entry.key())) return false;
    withdraw(entry.key(), entry.value());
    return true;
  });
}
