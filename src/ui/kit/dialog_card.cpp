#include "ui/kit/dialog_card.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "ui/kit/elevation.h"
#include "ui/kit/enter_key.h"
#include "ui/kit/focus_look.h"
#include "ui/kit/theme.h"

namespace {

constexpr int kMaxTextWidth = 560;  // long texts wrap instead of stretching across the window
constexpr int kPadX = 16;
constexpr int kPadY = 8;

QLabel* makeText(const QString& text, const QFont& font, QColor color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

QFont titleFont() { return theme::font(20, false); }
QFont bodyFont() { return theme::font(15, false); }
QFont buttonFont() { return theme::font(14, true); }

// Runs the first step now and the rest one a turn of `window`'s event loop, so that none holds the
// window up for long.
void runOneATurn(const QPointer<QWidget>& window, QList<std::function<void()>> steps) {
  if (!window || steps.isEmpty()) return;
  steps.takeFirst()();
  QTimer::singleShot(0, window, [window, steps] { runOneATurn(window, steps); });
}

QList<DialogCard::Button> flatButtons(const QStringList& labels) {
  QList<DialogCard::Button> buttons;
  for (const QString& label : labels) buttons.append({label});
  return buttons;
}

}  // namespace

DialogButton::DialogButton(const QString& label, std::optional<QColor> fill, QColor labelColor, QWidget* parent)
    : QPushButton(label, parent), fill_(fill), labelColor_(fill ? labelColor : theme::blue) {
  setFlat(!fill);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setFont(buttonFont());
}

QSize DialogButton::sizeHint() const {
  const QFontMetrics fm(font());
  return {std::max(64, fm.horizontalAdvance(text()) + 2 * kPadX), std::max(36, fm.height() + 2 * kPadY)};
}

void DialogButton::keyPressEvent(QKeyEvent* e) {
  if (!enter_key::press(this, e)) QPushButton::keyPressEvent(e);
}

void DialogButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  p.setPen(Qt::NoPen);
  if (fill_) {
    p.setBrush(*fill_);
    p.drawRoundedRect(box, 4, 4);
  }
  if (underMouse() || isDown()) {
    // A light fill darkens and a dark one lightens; a flat button takes a tint of its label.
    QColor overlay = !fill_ ? theme::blue : fill_->lightnessF() > 0.75 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    overlay.setAlphaF(isDown() ? 0.24 : 0.10);
    p.setBrush(overlay);
    p.drawRoundedRect(box, 4, 4);
  }
  if (focus_look::shown(this)) focus_look::paintRing(p, box, 4);
  p.setPen(labelColor_);
  p.setFont(font());
  p.drawText(box, Qt::AlignCenter, text());
}

void DialogCard::prepareAhead(QWidget* window) {
  // Each font is found for every kind of character it is asked for (kanji, kana, the Latin
  // letters and digits, punctuation), and its first glyphs drawn; then the shadow is blurred.
  static const QString sample = QStringLiteral("写真をコピーしています。「セット」を書き出しました（1 / 2 枚）Aa");
  QList<std::function<void()>> steps;
  for (const QFont& font : {titleFont(), bodyFont(), buttonFont()}) {
    steps.append([font] {
      QImage scratch(kMaxTextWidth, 64, QImage::Format_ARGB32_Premultiplied);
      scratch.fill(Qt::transparent);
      QPainter p(&scratch);
      p.setFont(font);
      p.drawText(scratch.rect(), Qt::TextWordWrap, sample);
    });
  }
  steps.append([window = QPointer<QWidget>(window)] {
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(window ? window->devicePixelRatioF() : 1.0);
    QPainter p(&scratch);
    paintSurfaceShadow(p, QRectF(0, 0, kMaxTextWidth, 320), elevation, cornerRadius);
  });
  QTimer::singleShot(0, window, [window = QPointer<QWidget>(window), steps] { runOneATurn(window, steps); });
}

DialogCard::DialogCard(const QString& title, const QStringList& buttons, QWidget* parent)
    : DialogCard(title, QString(), flatButtons(buttons), parent) {}

DialogCard::DialogCard(const QString& title, const QString& body, const QList<Button>& buttons, QWidget* parent)
    : QWidget(parent), textArea_(new QScrollArea(this)) {
  auto* text = new QWidget;
  auto* textColumn = new QVBoxLayout(text);
  textColumn->setContentsMargins(0, 0, 0, 0);
  textColumn->setSpacing(12);
  title_ = makeText(title, titleFont(), theme::text, text);
  textColumn->addWidget(title_);
  if (!body.isEmpty()) {
    body_ = makeText(body, bodyFont(), QColor(0, 0, 0, 0x8A), text);
    textColumn->addWidget(body_);
  }
  textColumn->addStretch();
  textArea_->setWidget(text);
  text->setAutoFillBackground(false);  // which setWidget turned on: the card shows through
  textArea_->setWidgetResizable(true);
  textArea_->setFrameShape(QFrame::NoFrame);
  textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes from button to button; the arrow and page keys scroll the text (see keyPressEvent).
  textArea_->setFocusPolicy(Qt::NoFocus);
  // It takes the height the card has left for it, however little: a scroll area would otherwise
  // ask for more than a one-line title and push the buttons out of the card.
  textArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  textArea_->viewport()->setAutoFillBackground(false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 8);
  column->setSpacing(20);
  column->addWidget(textArea_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (int i = 0; i < buttons.size(); ++i) {
    auto* b = new DialogButton(buttons[i].label, buttons[i].fill, buttons[i].labelColor, this);
    connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT buttonPressed(i); });
    buttons_.append(b);
    row->addWidget(b);
    row->addStretch();
  }
  column->addLayout(row);
  if (!buttons_.isEmpty()) setFocusProxy(buttons_.first());
}

void DialogCard::addContent(QWidget* widget) {
  auto* column = static_cast<QVBoxLayout*>(textArea_->widget()->layout());
  column->insertWidget(column->count() - 1, widget);  // above the closing stretch
}

int DialogCard::buttonRowHeight() const {
  int height = 0;
  for (const QPushButton* b : buttons_) height = std::max(height, b->sizeHint().height());
  return height;
}

QSize DialogCard::sizeHint() const {
  // Each text line at its own length up to a readable width, wrapped beyond it; the navigator
  // narrows the card to the window and gives it the height its text then needs.
  int width = 200;
  for (const QLabel* label : {title_, body_}) {
    if (!label) continue;
    const QFontMetrics fm(label->font());
    for (const QString& line : label->text().split(u'\n'))
      width = std::max(width, std::min(kMaxTextWidth, fm.horizontalAdvance(line) + 24));
  }
  int buttonsWidth = 0;
  for (const QPushButton* b : buttons_) buttonsWidth += b->sizeHint().width() + 24;
  width = std::max(width, buttonsWidth);
  const QMargins m = layout()->contentsMargins();
  const int cardWidth = width + m.left() + m.right();
  return {cardWidth, heightForWidth(cardWidth)};
}

int DialogCard::heightForWidth(int width) const {
  const QMargins m = layout()->contentsMargins();
  const QLayout* text = textArea_->widget()->layout();
  const int textHeight = text->heightForWidth(std::max(1, width - m.left() - m.right()));
  return m.top() + textHeight + layout()->spacing() + buttonRowHeight() + m.bottom();
}

void DialogCard::resizeEvent(QResizeEvent* e) {
  // The text scrolls, with its bar in view, only when the card is lower than its text needs at
  // the width it really has.
  textArea_->setVerticalScrollBarPolicy(height() < heightForWidth(width()) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QWidget::resizeEvent(e);
}

void DialogCard::keyPressEvent(QKeyEvent* e) {
  QScrollBar* bar = textArea_->verticalScrollBar();
  switch (e->key()) {
    case Qt::Key_Up:
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case Qt::Key_PageUp:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    default:
      QWidget::keyPressEvent(e);
      return;
  }
}

void DialogCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::white);
  p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}
