#include "ui/kit/dialog_card.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/kit/elevation.h"
#include "ui/kit/theme.h"

namespace {

constexpr int kMaxTextWidth = 560;  // long texts wrap instead of stretching across the window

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

QString buttonStyle(const DialogCard::Button& b) {
  if (!b.fill) {
    return QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; border-radius: 4px; }"
                          "QPushButton:hover { background: rgba(33, 150, 243, 20); }"
                          "QPushButton:pressed { background: rgba(33, 150, 243, 50); }")
        .arg(theme::blue.name());
  }
  const QColor fill = *b.fill;
  const QColor hover = fill.alphaF() < 1 ? QColor::fromRgbF(fill.redF(), fill.greenF(), fill.blueF(), std::min(1.0f, fill.alphaF() + 0.12f))
                                         : fill.darker(110);
  return QStringLiteral("QPushButton { color: %1; background: %2; border: none; padding: 8px 16px; border-radius: 4px; }"
                        "QPushButton:hover, QPushButton:focus { background: %3; }"
                        "QPushButton:pressed { background: %4; }")
      .arg(b.labelColor.name(QColor::HexArgb), fill.name(QColor::HexArgb), hover.name(QColor::HexArgb),
           fill.darker(125).name(QColor::HexArgb));
}

QList<DialogCard::Button> flatButtons(const QStringList& labels) {
  QList<DialogCard::Button> buttons;
  for (const QString& label : labels) buttons.append({label});
  return buttons;
}

}  // namespace

DialogCard::DialogCard(const QString& title, const QStringList& buttons, QWidget* parent)
    : DialogCard(title, QString(), flatButtons(buttons), parent) {}

DialogCard::DialogCard(const QString& title, const QString& body, const QList<Button>& buttons, QWidget* parent)
    : QWidget(parent), textArea_(new QScrollArea(this)) {
  setElevation(this, 24);
  auto* text = new QWidget;
  text->setAutoFillBackground(false);
  auto* textColumn = new QVBoxLayout(text);
  textColumn->setContentsMargins(0, 0, 0, 0);
  textColumn->setSpacing(12);
  title_ = makeText(title, theme::font(20, false), theme::text, text);
  textColumn->addWidget(title_);
  if (!body.isEmpty()) {
    body_ = makeText(body, theme::font(15, false), QColor(0, 0, 0, 0x8A), text);
    textColumn->addWidget(body_);
  }
  textColumn->addStretch();
  textArea_->setWidget(text);
  textArea_->setWidgetResizable(true);
  textArea_->setFrameShape(QFrame::NoFrame);
  textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  textArea_->viewport()->setAutoFillBackground(false);
  text->setStyleSheet(QStringLiteral("background: transparent;"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 8);
  column->setSpacing(20);
  column->addWidget(textArea_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (int i = 0; i < buttons.size(); ++i) {
    auto* b = new QPushButton(buttons[i].label, this);
    b->setFlat(!buttons[i].fill);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(theme::font(14, true));
    b->setStyleSheet(buttonStyle(buttons[i]));
    connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT buttonPressed(i); });
    buttons_.append(b);
    row->addWidget(b);
    row->addStretch();
  }
  column->addLayout(row);
}

QSize DialogCard::sizeHint() const {
  // Each text line at its own length up to a readable width, wrapped beyond it; the navigator
  // shrinks the card to the window and the text area then scrolls.
  int width = 200;
  for (const QLabel* label : {title_, body_}) {
    if (!label) continue;
    const QFontMetrics fm(label->font());
    for (const QString& line : label->text().split(u'\n'))
      width = std::max(width, std::min(kMaxTextWidth, fm.horizontalAdvance(line) + 24));
  }
  int buttonsWidth = 0;
  int buttonHeight = 0;
  for (const QPushButton* b : buttons_) {
    b->ensurePolished();  // the style sheet's padding counts
    buttonsWidth += b->sizeHint().width() + 24;
    buttonHeight = std::max(buttonHeight, b->sizeHint().height());
  }
  width = std::max(width, buttonsWidth);
  const QLayout* text = textArea_->widget()->layout();
  const int textHeight = text->hasHeightForWidth() ? text->heightForWidth(width) : text->sizeHint().height();
  const QMargins m = layout()->contentsMargins();
  return {width + m.left() + m.right(), m.top() + textHeight + 8 + layout()->spacing() + buttonHeight + m.bottom()};
}

void DialogCard::resizeEvent(QResizeEvent* e) {
  // The text scrolls only when the window gave the card less than it asked for.
  textArea_->setVerticalScrollBarPolicy(height() < sizeHint().height() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  QWidget::resizeEvent(e);
}

void DialogCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::white);
  p.drawRoundedRect(QRectF(rect()), 4, 4);
}
