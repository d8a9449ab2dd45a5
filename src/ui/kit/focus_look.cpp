#include "ui/kit/focus_look.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace focus_look {

namespace {

// Watches every input event of the application for the kind of the last one.
class InputMode : public QObject {
 public:
  InputMode() { qApp->installEventFilter(this); }
  bool keyboard = false;

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        set(true);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
        set(false);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void set(bool isKeyboard) {
    if (keyboard == isKeyboard) return;
    keyboard = isKeyboard;
    // The focused control draws its look anew; the others show none either way.
    if (QWidget* focused = QApplication::focusWidget()) focused->update();
  }
};

InputMode& mode() {
  // Owned by the application, so it goes with it and a later application gets its own.
  static QPointer<QObject> owner;
  static InputMode* current = nullptr;
  if (!owner) {
    current = new InputMode;
    current->setParent(qApp);
    owner = current;
  }
  return *current;
}

QPen ringPen(QColor color, qreal width) { return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

}  // namespace

void startWatching() { mode(); }

void showBeforeAnyInput() { mode().keyboard = true; }

bool shown(const QWidget* widget) { return widget->hasFocus() && mode().keyboard; }

void paintRing(QPainter& painter, const QRectF& box, qreal radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(ringPen(QColor(0, 0, 0, 0xDD), 2));
  painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  painter.setPen(ringPen(Qt::white, 1));
  painter.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), qMax<qreal>(0, radius - 2), qMax<qreal>(0, radius - 2));
  painter.restore();
}

void paintRoundRing(QPainter& painter, const QRectF& box) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(ringPen(QColor(0, 0, 0, 0xDD), 2));
  painter.drawEllipse(box.adjusted(1, 1, -1, -1));
  painter.setPen(ringPen(Qt::white, 1));
  painter.drawEllipse(box.adjusted(2.5, 2.5, -2.5, -2.5));
  painter.restore();
}

}  // namespace focus_look
