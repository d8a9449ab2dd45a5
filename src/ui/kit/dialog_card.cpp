#include "ui/kit/dialog_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/elevation.h"
#include "ui/kit/theme.h"

DialogCard::DialogCard(const QString& title, const QStringList& buttons, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title, this)) {
  setElevation(this, 24);
  title_->setFont(theme::font(20, false));
  title_->setWordWrap(true);
  QPalette pal = title_->palette();
  pal.setColor(QPalette::WindowText, theme::text);
  title_->setPalette(pal);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 8);
  column->setSpacing(20);
  column->addWidget(title_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (int i = 0; i < buttons.size(); ++i) {
    auto* b = new QPushButton(buttons[i], this);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(theme::font(14, true));
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; border-radius: 4px; }"
                                    "QPushButton:hover { background: rgba(33, 150, 243, 20); }"
                                    "QPushButton:pressed { background: rgba(33, 150, 243, 50); }")
                         .arg(theme::blue.name()));
    connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT buttonPressed(i); });
    buttons_.append(b);
    row->addWidget(b);
    row->addStretch();
  }
  column->addLayout(row);
}

void DialogCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::white);
  p.drawRoundedRect(QRectF(rect()), 4, 4);
}
