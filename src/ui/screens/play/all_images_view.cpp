#include "ui/screens/play/all_images_view.h"

#include "ui/kit/header_row.h"
#include "ui/kit/theme.h"
#include "ui/widgets/photo_grid.h"

AllImagesView::AllImagesView(const PhotoSource& source)
    : Screen(theme::white), header_(new HeaderRow(QStringLiteral("全写真"), this)), grid_(new PhotoGrid(this)) {
  QStringList paths;
  for (int k = 0; k < source.count(); ++k) paths << source.filePath(k);
  grid_->setPaths(paths);
  connect(header_, &HeaderRow::backPressed, this, [this] { goBack(); });
}

void AllImagesView::build(qreal W, qreal H) {
  const qreal margin = W / 100;
  header_->setMetrics(0, W / 30);  // the back arrow keeps the default size here
  header_->setGeometry(QRectF(margin, margin, W - 2 * margin, header_->height()).toRect());
  const qreal top = margin + header_->height();
  grid_->setGeometry(QRectF(margin, top, W - 2 * margin, H - margin - top).toRect());
}
