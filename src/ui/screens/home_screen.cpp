/*
 * Shows a heading above three buttons and opens another screen for each button. The photo list is
 * constructed here and pushed, while the other two are pushed by route name. Layout is separate
 * from construction: the widgets are made once, and each build sets their sizes and places from
 * the width and height it is given.
 */
#include "ui/screens/home_screen.h"

#include <QLabel>

#include "platform/system/debug_console.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/photo_list_screen.h"
#include "platform/system/number_format.h"

namespace {
const QString kHeading = QStringLiteral("ピカリモ・ルーレットソフト");
const QString kPlay = QStringLiteral("セット一覧へ");
const QString kEdit = QStringLiteral("セットを作成・編集");
const QString kSample = QStringLiteral("サンプルセット");
}  // namespace

HomeScreen::HomeScreen(AppContext context, QWidget* parent)
    : Screen(theme::background, context, parent),
      heading_(new QLabel(kHeading, this)),
      play_(new RaisedButton(kPlay, theme::blue, theme::white, this)),
      edit_(new RaisedButton(kEdit, theme::grey, theme::white, this)),
      sample_(new RaisedButton(kSample, theme::green, theme::white, this)) {
  heading_->setAlignment(Qt::AlignCenter);
  QPalette pal = heading_->palette();
  pal.setColor(QPalette::WindowText, theme::text);
  heading_->setPalette(pal);
  // Inside the lambda a bare `context` would mean the constructor's parameter, which is not
  // captured; `this->` reaches the member function.
  connect(play_, &QAbstractButton::clicked, this, [this] { navigator()->push(new PhotoListScreen(this->context())); });
  connect(edit_, &QAbstractButton::clicked, this,
          [this] { navigator()->pushNamed(QStringLiteral("edit_list_screen")); });
  connect(sample_, &QAbstractButton::clicked, this,
          [this] { navigator()->pushNamed(QStringLiteral("sample_slide_screen")); });
}

void HomeScreen::build(qreal W, qreal H) {
  debug_console::print(QStringLiteral("width") + shortestDecimal(W));
  debug_console::print(QStringLiteral("height") + shortestDecimal(H));

  // One column centred both ways; every size follows the width alone.
  heading_->setFont(theme::font(W / 18, true));
  // Asked for after the font is set, since the hint depends on it.
  const QSize headingSize = heading_->sizeHint();
  const QSizeF buttonBox(W / 2, W / 10);
  for (RaisedButton* b : {play_, edit_, sample_}) b->setMetrics(buttonBox, W / 30, true);

  // For W = 900, H = 600 and a heading 70 high, the column is 70 + 60 + 270 + 60 = 460. It starts
  // at y = 70, the buttons at 200, 320 and 440, and the last ends at 530, leaving 70 below. If H
  // is smaller than the column, y is negative and both ends are cut off equally.
  const qreal columnHeight = headingSize.height() + W / 15 + 3 * buttonBox.height() + 2 * (W / 30);
  qreal y = (H - columnHeight) / 2;
  heading_->setGeometry(QRectF((W - headingSize.width()) / 2, y, headingSize.width(), headingSize.height()).toRect());
  y += headingSize.height() + W / 15;
  for (RaisedButton* b : {play_, edit_, sample_}) {
    b->move(QPointF((W - buttonBox.width()) / 2, y).toPoint());
    y += buttonBox.height() + W / 30;
  }
}
