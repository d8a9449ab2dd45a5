#include "ui/screens/play/all_images_view.h"

#include <QKeyEvent>
#include <QScrollBar>

#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/theme.h"
#include "ui/widgets/show_grid.h"

AllImagesView::AllImagesView(AppContext context, const PhotoSource& source)
    : Screen(theme::white, context),
      header_(new HeaderRow(QStringLiteral("全写真"), this)),
      grid_(new ShowGrid(context, this)) {
  QStringList paths;
  for (int k = 0; k < source.count(); ++k) paths << source.filePath(k);
  grid_->setPaths(paths);
  connect(header_, &HeaderRow::backPressed, this, [this] { goBack(); });
  // The back arrow keeps the focus; the arrow and page keys scroll the grid wherever it is.
  grid_->setFocusPolicy(Qt::NoFocus);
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
  const qreal margin = W / 100;
  header_->setMetrics(0, W / 30);  // the back arrow keeps the default size here
  header_->setGeometry(QRectF(margin, margin, W - 2 * margin, header_->height()).toRect());
  const qreal top = margin + header_->height();
  grid_->setGeometry(QRectF(margin, top, W - 2 * margin, H - margin - top).toRect());
}
