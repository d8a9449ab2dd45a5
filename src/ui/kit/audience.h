#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/system/app_context.h"
#include "ui/kit/raised_button.h"

class BlankCurtain;
class Navigator;
class PhotoView;
class QLabel;
class QScreen;
class Screen;

// The audience view's window: borderless, full screen on the other screen, black, without a
// cursor, showing what the screen on top gives the guests. Keys pressed in it act in the host's
// window, as if pressed there.
class AudienceWindow : public QWidget {
  Q_OBJECT
 public:
  AudienceWindow(Navigator* navigator, const QString& quietTitle);

  // What it shows; nullptr shows the quiet title. The window owns it.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  QLabel* quietTitle() const { return quiet_; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void place();
  void forward(QKeyEvent* e);

  QPointer<Navigator> navigator_;
  QLabel* quiet_;
  QPointer<QWidget> content_;
};

// The photo as the guests see it: the photo area alone, on black, sized from its own window and
// decoded for the screen it is on.
class AudiencePhoto : public QWidget {
  Q_OBJECT
 public:
  // Black while the host's screen is under `curtain` (a remote's blank key).
  AudiencePhoto(AppContext context, const BlankCurtain* curtain, QWidget* parent);
  PhotoView* photoView() const { return photo_; }
  void setPhotoPath(const QString& path);

 Q_SIGNALS:
  // The photo's box changed with the window: what is decoded ahead must be decoded for it.
  void boxChanged();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  PhotoView* photo_;
};

// The header's 「テレビに映す」 on the play screens: on show while a second screen is joined (or the
// view is open), it opens the audience view and closes it again.
class AudienceButton : public RaisedButton {
  Q_OBJECT
 public:
  static const QString openLabel;
  static const QString closeLabel;

  explicit AudienceButton(QWidget* parent = nullptr);
  // Sizes from the window's width; follows the navigator's audience view from the first call on.
  void build(Navigator* navigator, qreal W);

 private:
  void sync();

  QPointer<Navigator> navigator_;
  bool attached_ = false;
};

// In the host's photo area while the audience view is open: 「テレビに映しています」, and on the
// slide show the next photo, small, with the seconds until it comes.
class OnAirNote : public QWidget {
  Q_OBJECT
 public:
  static const QString onAirText;

  OnAirNote(AppContext context, QWidget* parent);
  // Sizes from the window's width.
  void build(qreal W);
  // The next photo and the whole seconds until it shows; an empty path shows the label alone.
  void setNext(const QString& path, int secondsLeft);
  QLabel* label() const { return label_; }
  QLabel* secondsLabel() const { return seconds_; }
  PhotoView* nextView() const { return next_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void place();

  QLabel* label_;
  PhotoView* next_;
  QLabel* seconds_;
  qreal W_ = 1280;
};

// The audience view of one window (a presenter view, as presentation software has it): the
// guests see, on a TV or projector joined as a second screen, only what they should of the screen
// on top, while the host keeps the whole screen. Both windows show the same screen of the same
// navigator state; the screen on top makes the guests' part (Screen::makeAudienceView).
class Audience : public QObject {
  Q_OBJECT
 public:
  explicit Audience(Navigator* navigator);
  ~Audience() override;

  static const QString noOtherScreenText;

  // Where the audience view goes: the largest screen the host's window is not on; nullptr while
  // there is only one screen.
  QScreen* otherScreen() const;
  bool isOpen() const { return window_ != nullptr; }
  AudienceWindow* window() const { return window_; }
  // F5 and the header button: opens the view on the other screen, or closes it; with one screen,
  // says briefly that no other screen is joined.
  void toggle();
  void open();
  void close();
  // The brief message, on show for a few seconds after F5 at one screen.
  QLabel* message() const { return message_; }
  // The screen on top changed: the guests see its part from now on.
  void topChanged();
  // The app's title, which the guests see while no play screen is on top.
  void setQuietTitle(const QString& title) { quietTitle_ = title; }

 Q_SIGNALS:
  void openChanged(bool open);
  // A screen was joined or taken away: whether the view can open changed.
  void screensChanged();

 private:
  void say(const QString& text);
  void placeMessage();
  bool eventFilter(QObject* watched, QEvent* event) override;

  Navigator* navigator_;
  QPointer<AudienceWindow> window_;
  QPointer<QScreen> screen_;
  QPointer<Screen> shownFor_;
  QString quietTitle_ = QStringLiteral("ピカリモ");
  QLabel* message_;
};
