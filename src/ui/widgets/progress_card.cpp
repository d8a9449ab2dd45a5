#include "ui/widgets/progress_card.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include <algorithm>

#include "ui/kit/theme.h"

namespace {
const QString kCancel = QStringLiteral("中止");
const QString kCancelling = QStringLiteral("中止しています…");
constexpr int kMinWidth = 440;
const QColor kTrack(0xE0, 0xE0, 0xE0);

// A thin rounded track that fills in the accent colour from the left.
class ProgressLine final : public QProgressBar {
 public:
  ProgressLine() {
    setTextVisible(false);
    setFixedHeight(10);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    p.fillPath(shape, kTrack);
    const qreal span = qreal(maximum() - minimum());
    const qreal done = span > 0 ? std::clamp(qreal(value() - minimum()) / span, 0.0, 1.0) : 0.0;
    if (done <= 0) return;
    // The filled part has round ends of its own; inside the track, however short it is.
    p.setClipPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::blue);
    p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * done, track.height())), radius, radius);
  }
};

}  // namespace

ProgressCard::ProgressCard(const QString& title, const QString& body, QWidget* parent)
    : DialogCard(title, body, {DialogCard::Button{kCancel, theme::red, theme::white}}, parent),
      bar_(new ProgressLine),
      count_(new QLabel) {
  count_->setFont(theme::font(15, false));
  count_->setAlignment(Qt::AlignRight);
  addContent(bar_);
  addContent(count_);
  setProgress(0, 0);
}

QSize ProgressCard::sizeHint() const {
  // Wide enough for the bar to show its progress in fine steps, whatever the text's length.
  const int width = std::max(DialogCard::sizeHint().width(), kMinWidth);
  return {width, heightForWidth(width)};
}

void ProgressCard::setProgress(int done, int total) {
  bar_->setRange(0, qMax(1, total));
  bar_->setValue(done);
  count_->setText(QStringLiteral("%1 / %2 枚").arg(done).arg(total));
}

void ProgressCard::showCancelling() {
  cancelButton()->setEnabled(false);
  cancelButton()->setText(kCancelling);
}
