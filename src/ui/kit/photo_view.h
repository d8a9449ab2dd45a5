#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/system/app_context.h"

class ImageLoader;

// Where an image of imageSize pixels is drawn inside area: whole, centred, proportions kept,
// scaled down to fit and never enlarged (a pixel counts as one unit, as for any bundled image).
QRectF photoRectIn(QSizeF imageSize, const QRectF& area);

// The installed placeholder image, shown for a photo that is missing or cannot be decoded.
QString placeholderFile();

// filePath decoded for box, asked for by `asker` at `priority`; for a file that holds no photo,
// `unusable` is called and the placeholder image decoded for the same box comes instead. A null
// image, and no call, when the request was dropped because nobody wanted it any more.
QCoro::Task<QImage> loadPhotoOrPlaceholder(ImageLoader& images, QString filePath, QSize box, int priority,
                                           const QObject* asker, std::function<void()> unusable);

// One photo drawn whole and centred in the widget's rectangle, decoded at the size it is shown.
// Paints nothing of its own around the photo, so the screen's background shows through.
class PhotoView : public QWidget {
  Q_OBJECT

 public:
  explicit PhotoView(AppContext context, QWidget* parent = nullptr);

  // An empty path leaves the area blank; a file that cannot be decoded shows the placeholder
  // image, with a line on the debug console.
  void setPhotoPath(QString filePath);
  const QString& photoPath() const { return path_; }
  // A line drawn in the middle of the area while it shows no photo; empty for none.
  void setNote(const QString& text, qreal pixelSize);
  const QString& note() const { return note_; }

  // The decoded photo on show (device pixels), null while blank or still decoding.
  const QImage& shownImage() const { return image_; }
  // Where the photo is drawn in widget coordinates; empty while blank.
  QRectF photoRect() const;
  // A photo smaller than the area is drawn enlarged to fill it, as a TV shows it to a room.
  void setEnlargesToFill(bool on) { enlarges_ = on; }
  // For a view showing what comes next rather than what is on show (ImageLoader::Priority).
  void setDecodePriority(int priority) { priority_ = priority; }
  // True once the photo at photoPath() is on show, or known to be unusable.
  bool isSettled() const { return path_.isEmpty() || (imageBox_.isValid() && imageBox_ == deviceBox()); }
  // The box, in device pixels, that the photo is decoded to fit.
  QSize deviceBox() const;
  // Lets go of the decoded photo and of a decode under way; the path stays, so a later paint
  // would decode it again. For views that are not shown any more.
  void dropImage();

 signals:
  // The decode for the current path finished: the photo, or the placeholder for a file that
  // could not be decoded, is on its way to the screen.
  void photoLoaded();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool enlarges_ = false;
  int priority_ = 3;  // ImageLoader::Priority::onScreen
  // Lets the loader drop the decode under way, if nobody else wants it.
  void withdrawRequest();
  const AppContext context_;
  // Takes the photo for the current size from the cache, or asks for it; called before each paint
  // so a resize or a move to a screen of another pixel ratio decodes afresh.
  void syncImage();
  static QCoro::Task<> fetch(QPointer<PhotoView> view, QString filePath, QSize box);

  QString path_;
  QImage image_;
  QSize imageBox_;      // the box image_ was decoded for, set on failure too
  QSize requestedBox_;  // the box of the decode under way
  QString note_;
  qreal notePixelSize_ = 0;

};
