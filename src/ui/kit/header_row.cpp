/*
 * Places the row's children by hand, without a layout. setMetrics settles the icon and font sizes,
 * fixes the height to the tallest of the two icon buttons and the title, and then has place()
 * position everything; a resize or a new side button runs place() again. A click on the back
 * button leaves the row as backPressed.
 */
#include "ui/kit/header_row.h"

#include <QLabel>

#include <algorithm>

#include "ui/kit/icon_button.h"
#include "ui/kit/theme.h"

HeaderRow::HeaderRow(const QString& title, QWidget* parent)
    : QWidget(parent),
      back_(new IconButton(IconButton::Icon::BackArrow, this)),
      title_(new QLabel(title, this)),
      inert_(new IconButton(IconButton::Icon::None, this)) {
  title_->setAlignment(Qt::AlignCenter);
  QPalette pal = title_->palette();
  pal.setColor(QPalette::WindowText, theme::text);
  title_->setPalette(pal);
  back_->setToolTip(QStringLiteral("戻る"));
  connect(back_, &QAbstractButton::clicked, this, &HeaderRow::backPressed);
  connect(inert_, &QAbstractButton::clicked, this, [] { inertAction(); });
  // It answers the pointer like any icon button, but a Tab stop that does nothing only gets in
  // the keyboard's way.
  inert_->setFocusPolicy(Qt::NoFocus);
  setMetrics(0, 24);
}

void HeaderRow::setMetrics(qreal backIconSize, qreal titlePixelSize) {
  back_->setIconExtent(backIconSize > 0 ? backIconSize : IconButton::defaultIconSize);
  title_->setFont(theme::font(titlePixelSize, true));
  title_->adjustSize();
  const int h = std::max({back_->height(), inert_->height(), title_->sizeHint().height()});
  setFixedHeight(h);
  // Needed even when the height stays the same and no resize event comes: the title may have a new
  // width.
  place();
}

void HeaderRow::setSideButton(QWidget* button) {
  side_ = button;
  button->setParent(this);
  place();
}

void HeaderRow::resizeEvent(QResizeEvent*) { place(); }

void HeaderRow::place() {
  // Three items spread across the width with equal free space between them.
  const int h = height();
  const int titleW = qMin(title_->sizeHint().width(), qMax(0, width() - back_->width() - inert_->width()));
  // At width 400, with buttons of 48 and a title of 100, the gap is 102: the title starts at 150
  // and the inert button at 352.
  const int gap = (width() - back_->width() - titleW - inert_->width()) / 2;
  back_->move(0, (h - back_->height()) / 2);
  title_->setGeometry(back_->width() + gap, 0, titleW, h);
  inert_->move(width() - inert_->width(), (h - inert_->height()) / 2);
  // Left out of the gap's sum, so adding it shifts none of the others.
  if (side_) side_->move(inert_->x() - side_->width() - h / 4, (h - side_->height()) / 2);
}
