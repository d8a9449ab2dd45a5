#include "ui/widgets/progress_card.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "ui/kit/theme.h"

namespace {
const QString kCancel = QStringLiteral("中止");
const QString kCancelling = QStringLiteral("中止しています…");
constexpr int kMinWidth = 440;
}  // namespace

ProgressCard::ProgressCard(const QString& title, const QString& body, QWidget* parent)
    : DialogCard(title, body, {DialogCard::Button{kCancel, theme::red, theme::white}}, parent),
      bar_(new QProgressBar),
      count_(new QLabel) {
  bar_->setTextVisible(false);
  bar_->setFixedHeight(10);
  bar_->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 5px; background: #E0E0E0; }"
                                     "QProgressBar::chunk { border-radius: 5px; background: %1; }")
                          .arg(theme::blue.name()));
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
