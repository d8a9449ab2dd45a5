#include "ui/widgets/name_field.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QTimer>

#include <limits>

#include "ui/kit/theme.h"

namespace {
const QString kLabel = QStringLiteral("セットの名前");
const QString kHint = QStringLiteral("セットの名前を入力");
const QColor kLabelColor(0, 0, 0, 0x99);
const QColor kHintColor(0, 0, 0, 0x61);

// The toolkit draws the caret in the text's colour; the field draws its own in the theme's blue,
// so the built-in one is given no width.
class NoCaretStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    return metric == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(metric, option, widget);
  }
};

class BlueCaretEdit : public QLineEdit {
 public:
  explicit BlueCaretEdit(QWidget* parent) : QLineEdit(parent), style_(new NoCaretStyle) {
    style_->setParent(this);
    setStyle(style_);
    blink_.setInterval(qMax(100, QApplication::cursorFlashTime() / 2));
    connect(&blink_, &QTimer::timeout, this, [this] {
      caretOn_ = !caretOn_;
      update();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, &BlueCaretEdit::restartBlink);
    connect(this, &QLineEdit::textChanged, this, &BlueCaretEdit::restartBlink);
  }

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    restartBlink();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    blink_.stop();
    update();
  }
  void paintEvent(QPaintEvent* e) override {
    QLineEdit::paintEvent(e);
    if (!hasFocus() || !caretOn_ || hasSelectedText()) return;
    const QRect at = cursorRect();
    QPainter p(this);
    p.fillRect(QRectF(at.center().x() - 1, at.top(), 2, at.height()), theme::blue);
  }

 private:
  // The caret shows at once after every move or edit, and blinks while the field rests.
  void restartBlink() {
    caretOn_ = true;
    if (hasFocus() && QApplication::cursorFlashTime() > 0) blink_.start();
    update();
  }

  NoCaretStyle* style_;
  QTimer blink_;
  bool caretOn_ = true;
};

QLabel* makeText(const QString& text, QColor color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}
}  // namespace

NameField::NameField(QWidget* parent)
    : QWidget(parent),
      edit_(new BlueCaretEdit(this)),
      label_(makeText(kLabel, kLabelColor, this)),
      hint_(makeText(kHint, kHintColor, this)) {
  // QLineEdit cuts its text at 32,767 characters by default, which would shorten a longer stored
  // title at the first edit.
  edit_->setMaxLength(std::numeric_limits<int>::max());
  edit_->setFrame(false);
  edit_->setAlignment(Qt::AlignCenter);
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: rgba(0, 0, 0, 221); }"));
  edit_->installEventFilter(this);
  edit_->setAccessibleName(kLabel);
  edit_->setAccessibleDescription(kHint);
  hint_->hide();
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textEdited, this, &NameField::titleEdited);
  connect(edit_, &QLineEdit::textChanged, this, &NameField::place);
}

void NameField::setMetrics(QSizeF box, qreal textPixelSize) {
  textPixelSize_ = textPixelSize;
  setFixedSize(box.toSize());
  edit_->setFont(theme::font(textPixelSize, true));
  hint_->setFont(theme::font(textPixelSize));
  place();
}

void NameField::setTitle(const QString& title) {
  if (edit_->text() == title) return;
  edit_->setText(title);
}

bool NameField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) place();
    // Text being composed by an input method is not yet in the field's text, but it is on show.
    if (event->type() == QEvent::InputMethod) {
      composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
      place();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void NameField::resizeEvent(QResizeEvent*) { place(); }

void NameField::place() {
  // The label rests in the middle of the box while the field is empty and unfocused, and floats
  // above the text otherwise. The hint shows while the field is focused and empty: a centred
  // line edit draws no placeholder while it has focus, so the field draws its own.
  const QRectF inner = QRectF(rect()).adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
  const bool empty = edit_->text().isEmpty() && !composing_;
  const bool floating = edit_->hasFocus() || !empty;
  const int editHeight = edit_->sizeHint().height();
  const qreal smallLabel = qMax<qreal>(9, textPixelSize_ * 0.55);
  const qreal labelHeight = smallLabel * 1.5;
  const qreal contentHeight = labelHeight + editHeight;
  const qreal top = inner.top() + qMax<qreal>(0, (inner.height() - contentHeight) / 2);
  const QRectF editRect(inner.left() + 8, top + labelHeight, qMax<qreal>(0, inner.width() - 16), editHeight);
  edit_->setGeometry(editRect.toRect());
  hint_->setGeometry(editRect.toRect());
  hint_->setVisible(edit_->hasFocus() && empty);
  // While the field has focus its label, its line and its caret take the theme's blue.
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, edit_->hasFocus() ? theme::blue : kLabelColor);
  label_->setPalette(pal);
  update();
  if (floating) {
    label_->setFont(theme::font(smallLabel));
    label_->setGeometry(QRectF(editRect.left(), top, editRect.width(), labelHeight).toRect());
  } else {
    label_->setFont(theme::font(textPixelSize_ * 0.8));
    QRectF resting(editRect.left(), 0, editRect.width(), editHeight);
    resting.moveCenter(QPointF(resting.center().x(), inner.center().y()));
    label_->setGeometry(resting.toRect());
  }
}

void NameField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::paleYellow);
  // A border of exactly three units inside the box, on all four sides.
  const QRectF r = QRectF(rect()).adjusted(borderWidth / 2.0, borderWidth / 2.0, -borderWidth / 2.0, -borderWidth / 2.0);
  p.setPen(QPen(theme::black, borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  if (edit_->hasFocus()) {
    const QRectF under(edit_->geometry().left(), edit_->geometry().bottom() + 1, edit_->width(), focusLineWidth);
    p.fillRect(under, theme::blue);
  }
}
