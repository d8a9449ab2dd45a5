#include "ui/screens/edit_list_screen.h"

#include "ui/kit/card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/navigator.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/widgets/edit_list.h"
#include "util/back_animation.h"

namespace {
const QString kTitle = QStringLiteral("セットを作成・編集");
const QString kNew = QStringLiteral("新規作成");
}  // namespace

EditListScreen::EditListScreen(QWidget* parent)
    : Screen(theme::background, parent),
      header_(new HeaderRow(kTitle, this)),
      list_(new EditList([this](PhotoModelPtr photoModel, int setIndex) {
        navigator()->push(new EditScreen(std::move(photoModel), setIndex));
      }, this)),
      new_(new RaisedButton(kNew, theme::grey, theme::white, this)) {
  connect(header_, &HeaderRow::backPressed, this, [this] { backAnimation(new HomeScreen, this); });
  connect(new_, &QAbstractButton::clicked, this, [this] { navigator()->pushNamed(QStringLiteral("register_screen")); });
}

void EditListScreen::build(qreal W, qreal H) {
  const qreal margin = W / 80;
  const qreal innerW = W - 2 * margin;
  header_->setMetrics(W / 30, W / 20);
  header_->setGeometry(QRectF(margin, margin, innerW, header_->height()).toRect());
  new_->setMetrics(QSizeF(W / 3, W / 15), W / 30, true);
  const qreal buttonTop = H - margin - new_->height();
  new_->move(QPointF(margin + (innerW - new_->width()) / 2, buttonTop).toPoint());
  const qreal listTop = margin + header_->height() + W / 20;
  const qreal listBottom = buttonTop - W / 50;
  list_->setGeometry(QRectF(margin, listTop, innerW, qMax<qreal>(0, listBottom - listTop)).toRect());
  list_->build(W, H);
}

QWidget* EditListScreen::firstFocus() {
  // The first card, once the store has been read; until then "新規作成", which the cards take the focus
  // over from when they come.
  list_->setFocusBeforeCards(new_);
  if (Card* card = list_->cardAt(0)) return card;
  return new_;
}

void EditListScreen::release() { list_->release(); }
