#pragma once

#include <QAbstractScrollArea>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include "platform/system/app_context.h"

class IconButton;
class FloatingScrollBar;
class TileReorder;

// One tile of the editors' grid: the photo (or the placeholder image) fitted into the tile, and
// the remove badge on the photo's top right corner.
class EditTile : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal badgeSide = 40;

  // The tile stays blank until it is told whether its file exists.
  EditTile(QString path, AppContext context, QWidget* parent);
  void setExists(bool exists);
  bool isAnswered() const { return answered_; }

  // False when the file was missing as the tile was made, or could not be decoded.
  bool showsPhoto() const { return showsPhoto_; }
  // The file the picture is decoded from: the photo, or the placeholder image.
  QString pictureFile() const;
  bool isDecoded() const { return !image_.isNull(); }
  // Where the picture is drawn, in tile coordinates; empty while it is decoding.
  QRectF pictureRect() const;
  IconButton* badge() const { return badge_; }
  // The file name a placeholder shows, whole; the tile cuts it to its width.
  QString shownName() const;

 Q_SIGNALS:
  void removePressed();
  // A click, or Enter, on a tile that shows the placeholder: the host wants to choose its file anew.
  void placeholderActivated();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QSize deviceBox() const;
  void sync();
  // Shows a decoded picture; a photo that did not decode gives way to the placeholder image.
  void showPicture(QImage image);
  void showPlaceholder();
  // A tile without its photo invites a click that chooses the file anew.
  void offerReplacement();
  void placeBadge();
  static QCoro::Task<> fetch(QPointer<EditTile> tile, QString file, QSize box);

  QString path_;
  const AppContext context_;
  bool answered_ = false;
  bool showsPhoto_ = false;
  QImage image_;
  QSize requestedBox_;
  bool waiting_ = false;  // a decode for requestedBox_ is under way
  QWidget* badgeDisc_;
  IconButton* badge_;
};

// The editors' grid of a path list: five square columns scrolled vertically (by a finger's drag
// too; a mouse drag on a tile moves the photo instead). Tiles are made only as they come into
// view; the tiles made together ask off the UI thread, in one hand-over, whether their files
// exist. A missing or undecodable file shows the placeholder image.
class EditGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int columns = 5;
  static constexpr qreal tileMargin = 8;

  explicit EditGrid(AppContext context, QWidget* parent = nullptr);

  // Shows this list anew: every tile in view is made again. The scroll position is kept.
  void setPaths(QStringList paths);
  const QStringList& paths() const { return paths_; }

  qreal cellSide() const;
  // Tile k if it is in view, and so made.
  EditTile* tileAt(int k) const { return tiles_.value(k); }
  int madeTiles() const { return int(tiles_.size()); }
  // How many tiles have been made since the grid was created.
  quint64 tilesMadeSoFar() const { return tilesMade_; }
  // Moving photos by dragging tiles and by Ctrl+arrow keys.
  TileReorder* reorder() const { return reorder_; }
  // Tab reaches the tiles right after this widget.
  void setFocusAnchor(QWidget* anchor);
  // Scrolls just enough to show the whole of tile k.
  void reveal(int k);
  // While files are dragged over the editor: the grid shows that it will take them.
  void setDropHighlight(bool on);
  bool isDropHighlighted() const;

 Q_SIGNALS:
  void removeRequested(int index);
  // The placeholder tile of entry `index` was clicked or given Enter.
  void replaceRequested(int index);
  // Photo `from` asks to take place `to`, the others between closing up.
  void moveRequested(int from, int to);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  const AppContext context_;
  friend class TileReorder;
  void updateScrollRange();
  void placeTiles();
  void dropTile(EditTile* tile);
  static QCoro::Task<> askExistence(ExistenceTests tests, QList<QPointer<EditTile>> tiles, QStringList paths);

  QStringList paths_;
  QHash<int, EditTile*> tiles_;
  FloatingScrollBar* overlayBar_;
  TileReorder* reorder_;
  QWidget* dropHighlight_;
  quint64 tilesMade_ = 0;
};
