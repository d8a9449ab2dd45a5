#include "ui/screens/play/all_images_view.h"

#include <QKeyEvent>
#include <QScrollBar>

#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/widgets/show_grid.h"

AllImagesView::AllImagesView(AppContext context, const PhotoSource& source)
    : PlayFrame(context, QStringLiteral("全写真"), Curtain::none), grid_(new ShowGrid(context, this)) {
  QStringList paths;
  for (int k = 0; k < source.count(); ++k) paths << source.filePath(k);
  grid_->setPaths(paths);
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

QWidget* AllImagesView::firstFocus() { return header()->backButton(); }

bool AllImagesView::playKeyPress(QKeyEvent* e) {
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

QWidget* AllImagesView::stage() const { return grid_; }

void AllImagesView::buildStage(const QRectF& below, qreal, qreal) { grid_->setGeometry(below.toRect()); }
