#include "ui/screens/play/all_images_view.h"

#include <QKeyEvent>
#include <QScrollBar>

#include "ui/kit/audience.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/play/play_layout.h"
#include "ui/widgets/show_grid.h"

AllImagesView::AllImagesView(AppContext context, const PhotoSource& source)
    : Screen(theme::white, context),
      header_(new HeaderRow(QStringLiteral("全写真"), this)),
      grid_(new ShowGrid(context, this)),
      tv_(new AudienceButton),
      onAir_(new OnAirNote(context, this)) {
  header_->setSideButton(tv_);
  QStringList paths;
  for (int k = 0; k < source.count(); ++k) paths << source.filePath(k);
  grid_->setPaths(paths);
  connect(header_, &HeaderRow::backPressed, this, [this] { goBack(); });
  // The back arrow keeps the focus; the arrow and page keys scroll the grid wherever it is.
  grid_->setFocusPolicy(Qt::NoFocus);
  // The TV's grid stays on the rows the host scrolled to.
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (audience_) audience_->setTopRow(grid_->topRow());
  });
}

QWidget* AllImagesView::makeAudienceView(QWidget* parent) {
  auto* view = new ShowGrid(context(), parent);
  view->keepScrollBarHidden();
  view->setPaths(grid_->paths());
  audience_ = view;
  // Where the host's grid is once the TV's has its size: its rows follow the width it gets.
  view->installEventFilter(this);
  return view;
}

void AllImagesView::audienceShown(bool shown) {
  onAir_->setVisible(shown);
  placeOnAirNote(onAir_, grid_->geometry(), width());
}

bool AllImagesView::eventFilter(QObject* watched, QEvent* event) {
  // The type first: a grid that is being destroyed sends events too, and is no ShowGrid by then.
  if (event->type() == QEvent::Resize && watched == audience_) {
    QPointer<ShowGrid> view = audience_;
    QMetaObject::invokeMethod(this, [this, view] {
      if (view) view->setTopRow(grid_->topRow());
    }, Qt::QueuedConnection);
  }
  return Screen::eventFilter(watched, event);
}

QWidget* AllImagesView::firstFocus() { return header_->backButton(); }

bool AllImagesView::screenKeyPress(QKeyEvent* e) {
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier)) return false;
  QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
  switch (e->key()) {
    case Qt::Key_Up:
      action = QAbstractSlider::SliderSingleStepSub;
      break;
    case Qt::Key_Down:
      action = QAbstractSlider::SliderSingleStepAdd;
      break;
    case Qt::Key_PageUp:
      action = QAbstractSlider::SliderPageStepSub;
      break;
    case Qt::Key_PageDown:
      action = QAbstractSlider::SliderPageStepAdd;
      break;
    case Qt::Key_Home:
      action = QAbstractSlider::SliderToMinimum;
      break;
    case Qt::Key_End:
      action = QAbstractSlider::SliderToMaximum;
      break;
    default:
      return false;
  }
  grid_->verticalScrollBar()->triggerAction(action);
  return true;
}

void AllImagesView::build(qreal W, qreal H) {
  tv_->build(navigator(), W);
  const qreal margin = W / 100;
  header_->setMetrics(0, W / 30);  // the back arrow keeps the default size here
  header_->setGeometry(QRectF(margin, margin, W - 2 * margin, header_->height()).toRect());
  const qreal top = margin + header_->height();
  grid_->setGeometry(QRectF(margin, top, W - 2 * margin, H - margin - top).toRect());
  onAir_->build(W);
  placeOnAirNote(onAir_, grid_->geometry(), W);
}
