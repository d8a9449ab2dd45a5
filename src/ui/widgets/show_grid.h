#pragma once

#include <QAbstractScrollArea>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <utility>

#include "platform/system/app_context.h"

class FloatingScrollBar;

// Photos in five columns of square cells, scrolled vertically (also by dragging with the mouse).
// Only the tiles in view are painted, and their photos are decoded at tile size as they come
// into view; a file that cannot be decoded shows the placeholder image.
class ShowGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int columns = 5;
  static constexpr qreal tileMargin = 8;

  explicit ShowGrid(AppContext context, QWidget* parent = nullptr);

  void setPaths(QStringList paths);
  const QStringList& paths() const { return paths_; }

  // A fifth of the viewport's width.
  qreal cellSide() const;
  // Tile k's square cell, in content coordinates (those of the grid scrolled to its top).
  QRectF tileRect(int k) const;
  // Where tile k's photo is drawn, in content coordinates; empty while the tile is blank,
  // still decoding or out of view.
  QRectF photoRect(int k) const;
  // Some tile in view still waits for its photo.
  bool hasPendingTiles() const;
  // How far the grid is scrolled, in rows (a fraction within a row): the same place in a grid of
  // another width.
  qreal topRow() const;
  void setTopRow(qreal row);
  // For a grid that follows another one's scrolling: no scroll bar of its own.
  void keepScrollBarHidden();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  const AppContext context_;
  struct Tile {
    QImage image;
    QSize imageBox;      // the box image was decoded for, set on failure too
    QSize requestedBox;  // the box of the decode under way
  };

  QSize photoBox() const;
  std::pair<int, int> visibleRange() const;  // first tile in view, one past the last
  void updateScrollRange();
  void syncTile(const QString& path, Tile& tile, QSize box);
  static QCoro::Task<> fetch(QPointer<ShowGrid> grid, QString path, QSize box);
  // Lets the loader drop the decodes of tiles no longer in view, if nobody else wants them.
  void withdraw(const QString& path, const Tile& tile);

  QStringList paths_;
  // Photos of the tiles in view, by path, so a path listed twice decodes once.
  QHash<QString, Tile> tiles_;
  FloatingScrollBar* overlayBar_;
};
