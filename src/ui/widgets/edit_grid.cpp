#include "ui/widgets/edit_grid.h"

#include <QDir>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/files/file_existence.h"
#include "platform/images/image_files.h"
#include "platform/images/image_loader.h"
#include "platform/system/assets.h"
#include "platform/system/detached_task.h"
#include "ui/kit/floating_scroll_bar.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/photo_view.h"
#include "ui/kit/theme.h"
#include "ui/widgets/tile_reorder.h"
#include "ui/kit/my_custom_scroll_behavior.h"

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

// Drawn over the whole grid while a drop is on its way: a pale wash and a border in the accent
// colour. It lets every mouse event through.
class DropHighlight : public QWidget {
 public:
  explicit DropHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor wash = theme::blue;
    wash.setAlpha(0x26);
    p.setBrush(wash);
    p.setPen(QPen(theme::blue, 3, Qt::DashLine));
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
  }
};

}  // namespace

EditTile::EditTile(QString path, AppContext context, QWidget* parent)
    : QWidget(parent),
      path_(std::move(path)),
      context_(context),
      badgeDisc_(new BadgeDisc(this)),
      badge_(new IconButton(IconButton::Icon::Clear, badgeDisc_)) {
  badgeDisc_->setFixedSize(int(badgeSide), int(badgeSide));
  badge_->move((badgeDisc_->width() - badge_->width()) / 2, (badgeDisc_->height() - badge_->height()) / 2);
  badge_->setToolTip(QStringLiteral("削除"));
  badge_->setFocusPolicy(Qt::NoFocus);
  connect(badge_, &QAbstractButton::clicked, this, &EditTile::removePressed);
}

void EditTile::setExists(bool exists) {
  if (std::exchange(answered_, true)) return;
  showsPhoto_ = exists;
  if (!exists) offerReplacement();
  sync();
}

void EditTile::offerReplacement() {
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("「%1」が見つかりません。押すと、この写真を選び直せます").arg(QDir::toNativeSeparators(path_)));
}

QString EditTile::pictureFile() const { return showsPhoto_ ? path_ : placeholderFile(); }

QSize EditTile::deviceBox() const {
  const qreal inner = width() - 2 * EditGrid::tileMargin;
  const int device = int(inner * devicePixelRatioF());
  return device > 0 ? QSize(device, device) : QSize();
}

QRectF EditTile::pictureRect() const {
  if (image_.isNull()) return {};
  const qreal m = EditGrid::tileMargin;
  return photoRectIn(QSizeF(image_.size()) / devicePixelRatioF(), QRectF(rect()).adjusted(m, m, -m, -m));
}

void EditTile::resizeEvent(QResizeEvent*) {
  sync();
  placeBadge();
}

void EditTile::sync() {
  const QSize box = deviceBox();
  if (!answered_ || box.isEmpty() || box == requestedBox_) return;
  requestedBox_ = box;
  const QString file = pictureFile();
  if (auto hit = context_.images().cached(file, box)) {
    showPicture(*hit);
    return;
  }
  waiting_ = true;
  runDetached(fetch(this, file, box));
}

void EditTile::showPicture(QImage image) {
  if (image.isNull() && showsPhoto_) {
    showPlaceholder();
    return;
  }
  image_ = std::move(image);
  placeBadge();
  // The tile may have been painted blank already: the existence answer, and so the picture, can
  // arrive after the tile's first paint, even when the picture itself comes from the cache.
  update();
}

void EditTile::mousePressEvent(QMouseEvent* event) {
  // Taken, so that the release comes here too; a press that becomes a drag never releases here.
  event->setAccepted(event->button() == Qt::LeftButton);
}

void EditTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  if (answered_ && !showsPhoto_) Q_EMIT placeholderActivated();
}

void EditTile::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && event->modifiers() == Qt::NoModifier && answered_ && !showsPhoto_) {
    Q_EMIT placeholderActivated();
    return;
  }
  QWidget::keyPressEvent(event);
}

void EditTile::showPlaceholder() {
  // A file that exists but is no image shows the same picture as a missing one.
  showsPhoto_ = false;
  requestedBox_ = QSize();
  offerReplacement();
  sync();
}

QCoro::Task<> EditTile::fetch(QPointer<EditTile> tile, QString file, QSize box) {
  // A tile made outside the view waits behind those in it; its first paint moves it up.
  const auto priority = tile->visibleRegion().isEmpty() ? ImageLoader::Priority::offScreen : ImageLoader::Priority::onScreen;
  QCoro::Task<QImage> loading = loadPhotoOrPlaceholder(tile->context_.images(), file, box, int(priority), tile.data(), [tile] {
    // A file that exists but is no image shows the same picture as a missing one.
    if (!tile) return;
    tile->showsPhoto_ = false;
    tile->offerReplacement();
  });
  QImage image = co_await std::move(loading);
  // The tile may have been dropped or resized while the decode ran.
  if (!tile || tile->requestedBox_ != box) co_return;
  tile->waiting_ = false;
  tile->showPicture(std::move(image));
}

void EditTile::placeBadge() {
  // On the picture's top right corner, reaching a little past it into the tile's margin.
  const QRectF picture = pictureRect();
  const qreal m = EditGrid::tileMargin;
  const QRectF anchor = picture.isEmpty() ? QRectF(rect()).adjusted(m, m, -m, -m) : picture;
  const qreal x = std::clamp(anchor.right() + m - badgeSide, 0.0, qMax(0.0, width() - badgeSide));
  const qreal y = std::clamp(anchor.top() - m, 0.0, qMax(0.0, height() - badgeSide));
  badgeDisc_->move(QPointF(x, y).toPoint());
}

void EditTile::paintEvent(QPaintEvent*) {
  if (waiting_) context_.images().prefetch(pictureFile(), requestedBox_, ImageLoader::Priority::onScreen, this);
  QPainter p(this);
  if (hasFocus()) {
    // The tile that Ctrl+Left and Ctrl+Right would move.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::blue, 3));
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
  }
  if (image_.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF picture = pictureRect();
  p.drawImage(picture, image_);
  if (!answered_ || showsPhoto_) return;
  // Which photo is missing: its file name, cut in the middle to the tile so its end stays.
  const qreal m = EditGrid::tileMargin;
  const QFont font = theme::font(qMax<qreal>(10, width() / 12));
  const QFontMetricsF fm(font);
  const QRectF band(m, picture.bottom() - fm.height() * 1.4, width() - 2 * m, fm.height() * 1.4);
  p.fillRect(band, QColor(255, 255, 255, 220));
  p.setFont(font);
  p.setPen(theme::text);
  p.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(shownName(), Qt::ElideMiddle, band.width() - 8));
}

QString EditTile::shownName() const {
  QString name = image_files::fileNameOf(path_);
  for (QChar& c : name)
    if (c.category() == QChar::Other_Control) c = u' ';
  return name;
}

EditGrid::EditGrid(AppContext context, QWidget* parent)
    : QAbstractScrollArea(parent),
      context_(context),
      overlayBar_(new FloatingScrollBar(this)),
      reorder_(new TileReorder(this)),
      dropHighlight_(new DropHighlight(this)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  MyCustomScrollBehavior::apply(this);
  // A mouse drag on a tile moves its photo, so only a finger drags the grid itself; the wheel, the
  // scroll bar and the edges during a move scroll it for the mouse.
  QScroller::grabGesture(viewport(), QScroller::TouchGesture);
  connect(reorder_, &TileReorder::moveRequested, this, &EditGrid::moveRequested);
}

void EditGrid::setFocusAnchor(QWidget* anchor) { reorder_->setFocusAnchor(anchor); }

void EditGrid::setDropHighlight(bool on) {
  dropHighlight_->setGeometry(rect());
  dropHighlight_->raise();
  dropHighlight_->setVisible(on);
}

bool EditGrid::isDropHighlighted() const { return dropHighlight_->isVisible(); }

void EditGrid::reveal(int k) {
  const qreal side = cellSide();
  if (k < 0 || side <= 0) return;
  const qreal top = (k / columns) * side;
  QScrollBar* bar = verticalScrollBar();
  if (top < bar->value()) bar->setValue(int(std::floor(top)));
  else if (top + side > bar->value() + viewport()->height()) bar->setValue(int(std::ceil(top + side - viewport()->height())));
}

void EditGrid::setPaths(QStringList paths) {
  reorder_->reset();
  paths_ = std::move(paths);
  // Out of the list before they go: hiding the focused tile hands the focus on to the next one,
  // and a tile that takes the focus scrolls itself into view, which places tiles anew.
  const QHash<int, EditTile*> old = std::exchange(tiles_, {});
  for (EditTile* tile : old) dropTile(tile);
  updateScrollRange();
  placeTiles();
}

qreal EditGrid::cellSide() const { return overlayBar_->contentWidth() / qreal(columns); }

void EditGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
  placeTiles();
}

void EditGrid::scrollContentsBy(int, int) { placeTiles(); }

void EditGrid::updateScrollRange() {
  // While the grid scrolls, its columns share the width left of the bar, so the right column's
  // badges and pictures are never under it.
  overlayBar_->fitSquareCells(paths_.size(), columns);
}

void EditGrid::dropTile(EditTile* tile) {
  // Later, not now: the tile's own badge may be the button whose press is being handled.
  tile->hide();
  tile->deleteLater();
}

void EditGrid::placeTiles() {
  const qreal side = cellSide();
  int first = 0;
  int end = 0;
  if (side > 0 && !paths_.isEmpty()) {
    const qreal top = verticalScrollBar()->value();
    first = std::min<int>(int(top / side) * columns, int(paths_.size()));
    end = std::min<int>(int(std::ceil((top + viewport()->height()) / side)) * columns, int(paths_.size()));
  }
  // While a tile is dragged the tiles just outside the view may slide into it; the dragged tile
  // stays whatever its own place.
  const int dragged = reorder_->draggedIndex();
  if (dragged >= 0) {
    first = std::max(0, first - 1);
    end = std::min<int>(end + 1, int(paths_.size()));
  }
  const auto wanted = [&](int k) { return (k >= first && k < end) || k == dragged; };
  QList<EditTile*> unwanted;
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    if (!wanted(it.key())) {
      unwanted.append(it.value());
      it = tiles_.erase(it);
    } else {
      ++it;
    }
  }
  // Only once the list is settled (see setPaths).
  for (EditTile* tile : std::as_const(unwanted)) dropTile(tile);
  QList<QPointer<EditTile>> made;
  QStringList madePaths;
  const auto place = [&](int k) {
    EditTile* tile = tiles_.value(k);
    if (!tile) {
      tile = new EditTile(paths_[k], context_, viewport());
      made.append(tile);
      madePaths.append(paths_[k]);
      ++tilesMade_;
      connect(tile, &EditTile::removePressed, this, [this, k] { Q_EMIT removeRequested(k); });
      connect(tile, &EditTile::placeholderActivated, this, [this, k] { Q_EMIT replaceRequested(k); });
      reorder_->adopt(tile);
      tiles_.insert(k, tile);
      tile->show();
    }
    reorder_->place(tile, k);
  };
  for (int k = first; k < end; ++k)
    if (k != dragged) place(k);
  // Last, so that it stays above tiles made meanwhile.
  if (dragged >= 0) place(dragged);
  if (!made.isEmpty()) {
    QList<int> order = tiles_.keys();
    std::sort(order.begin(), order.end());
    QList<EditTile*> ordered;
    for (int k : order) ordered.append(tiles_.value(k));
    reorder_->chainFocus(ordered);
  }
  if (!made.isEmpty()) runDetached(askExistence(context_.existence(), std::move(made), std::move(madePaths)));
}

QCoro::Task<> EditGrid::askExistence(ExistenceTests tests, QList<QPointer<EditTile>> tiles, QStringList paths) {
  // A file system that gives no answer shows the tile as missing.
  QCoro::Task<ExistenceAnswers> asking = filesExistAsync(std::move(tests), std::move(paths), /*failedIsMissing=*/true);
  const ExistenceAnswers answers = co_await std::move(asking);
  // Tiles scrolled out of view or dropped meanwhile are gone.
  for (qsizetype i = 0; i < tiles.size(); ++i)
    if (tiles[i]) tiles[i]->setExists(answers.exists.value(i));
}
