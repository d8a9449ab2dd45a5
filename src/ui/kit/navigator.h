#pragma once

#include <QHash>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class Audience;
class DialogBarrier;
class Screen;

// Holds the one screen stack. Every move adds an entry on top; covered screens stay alive and
// hidden, and only dialogs are ever removed.
class Navigator : public QWidget {
  Q_OBJECT
 public:
  using ScreenFactory = std::function<Screen*()>;
  static constexpr int transitionMs = 300;
  static constexpr qreal frameMs = 1000.0 / 60;  // one frame of a move at 60 frames a second

  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  static Navigator* of(const QWidget* widget);

  void addRoute(const QString& name, ScreenFactory factory);

  void showFirst(Screen* screen);           // no transition
  void pushNamed(const QString& route);     // forward, standard transition
  void push(Screen* screen);                // forward, standard transition
  void pushBackSlide(Screen* screen);       // back-slide transition
  // A modal dialog above the top screen, on a dimmed backdrop; a click on the backdrop
  // closes it only when `dismissOnOutsideClick`.
  void pushDialog(QWidget* dialog, bool dismissOnOutsideClick);
  void removeDialog(QWidget* dialog);

  int depth() const { return int(entries_.size()); }
  QWidget* entry(int i) const { return entries_.at(i).widget; }
  QWidget* top() const { return entries_.isEmpty() ? nullptr : entries_.last().widget.data(); }
  // The topmost screen, with or without dialogs above it.
  QWidget* topScreen() const;
  // The transition that is running, if any; tests step it by time.
  QVariantAnimation* transition() const { return transition_; }
  void finishTransition();
  // The audience view of this window (the photo on a second screen).
  Audience* audience() const { return audience_; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMetaObject::Connection focusWatch_;
  enum class Kind { Screen, Dialog };
  struct Entry {
    QPointer<QWidget> widget;
    Kind kind;
    QPointer<QWidget> focusBefore = nullptr;  // a dialog's: where the keyboard was when it opened
  };
  enum class Motion { None, Forward, BackSlide };

  void pushScreen(Screen* screen, Motion motion);
  void placeAt(QWidget* page, qreal progress, Motion motion);
  void hideCovered();
  DialogBarrier* topDialog() const;
  void keepFocusInDialog(QWidget* now);
  void keepFocusOnTop(QWidget* now);
  // The index of the entry that is or holds `widget`; -1 for none.
  qsizetype entryHolding(const QWidget* widget) const;
  void restoreFocus(QWidget* before);

  QHash<QString, ScreenFactory> routes_;
  QList<Entry> entries_;
  QPointer<QVariantAnimation> transition_;
  QSize builtSize_;
  Audience* audience_;
};
