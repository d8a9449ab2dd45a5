/*
 * Shows a header with a back arrow above a list of the stored sets. The list is handed two
 * functions that make the slide show or the editor for a set, so the choice of screens stays here.
 * The back arrow opens a new home screen with the back animation.
 */
#include "ui/screens/photo_list_screen.h"

#include "ui/kit/card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_list.h"
#include "ui/kit/back_animation.h"

namespace {
const QString kTitle = QStringLiteral("どのセットで遊びますか？");
constexpr qreal kMargin = 20;  // fixed, unlike every other size here
}  // namespace

PhotoListScreen::PhotoListScreen(AppContext context, QWidget* parent)
    : Screen(theme::background, context, parent),
      header_(new HeaderRow(kTitle, this)),
      list_(new PhotoList(
          context,
          {.slideShow = [context](PhotoModelPtr set) -> Screen* { return new SlideScreen(context, std::move(set)); },
           .editor = [context](PhotoModelPtr set, int setIndex) -> Screen* {
             return new EditScreen(context, std::move(set), setIndex);
           }},
          this)) {
  connect(header_, &HeaderRow::backPressed, this, [this] { backAnimation(new HomeScreen(this->context()), this); });
}

void PhotoListScreen::build(qreal W, qreal H) {
  // For W = 900, H = 600 and a header 50 high, the list is 860 wide and runs from 20 + 50 + 45 =
  // 115 to 600 - 20 - 30 = 550. In a window too low for that, qMax keeps its height at 0 instead
  // of negative.
  const qreal innerW = W - 2 * kMargin;
  header_->setMetrics(W / 30, W / 20);
  header_->setGeometry(QRectF(kMargin, kMargin, innerW, header_->height()).toRect());
  const qreal listTop = kMargin + header_->height() + W / 20;
  const qreal listBottom = H - kMargin - W / 30;
  list_->setGeometry(QRectF(kMargin, listTop, innerW, qMax<qreal>(0, listBottom - listTop)).toRect());
  list_->build(W, H);
}

QWidget* PhotoListScreen::firstFocus() {
  // The first card, once the store has been read; until then the back arrow, which the cards take the focus
  // over from when they come.
  list_->setFocusBeforeCards(header_->backButton());
  // No first card yet means a null pointer here, and the arrow is returned instead.
  if (Card* card = list_->cardAt(0)) return card;
  return header_->backButton();
}

void PhotoListScreen::release() { list_->release(); }
