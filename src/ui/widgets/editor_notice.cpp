/*
 * Lays out the notice's words and its search button. A change of the count or the message notes
 * whether there was content, sets its field and calls refresh(), which renders and signals only if
 * the notice came, went or changed its height. setMetrics() renders without that signal.
 */
#include "ui/widgets/editor_notice.h"

#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>

#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"

namespace {
const QString kFind = QStringLiteral("フォルダから探す");
const QString kMissing = QStringLiteral("見つからない写真が %1 枚あります（灰色の絵）。押すと選び直せます。");
}  // namespace

EditorNotice::EditorNotice(QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), find_(new RaisedButton(kFind, theme::blue, theme::white, this)) {
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  connect(find_, &QAbstractButton::clicked, this, &EditorNotice::findInFolderPressed);
  render();
}

// `hadContent` has to be taken before the field changes, because hasContent() already gives the
// new answer here.
void EditorNotice::refresh(bool hadContent) {
  const int before = height();
  render();
  if (hadContent != hasContent() || (hasContent() && height() != before)) Q_EMIT contentChanged();
}

void EditorNotice::setMissingCount(int count) {
  if (count == missing_) return;
  const bool had = hasContent();
  missing_ = count;
  refresh(had);
}

void EditorNotice::showMessage(const QString& message) {
  const bool had = hasContent();
  message_ = message;
  refresh(had);
}

void EditorNotice::clearMessage() {
  if (message_.isEmpty()) return;
  const bool had = hasContent();
  message_.clear();
  refresh(had);
}

void EditorNotice::setMetrics(qreal width, qreal textPixelSize, qreal controlHeight) {
  width_ = width;
  textPixelSize_ = textPixelSize;
  controlHeight_ = controlHeight;
  text_->setFont(theme::font(textPixelSize));
  render();
}

void EditorNotice::render() {
  const bool showFind = missing_ > 0;
  find_->setVisible(showFind);
  // A message takes the place of the count's words, but the button stays as long as photos are
  // missing.
  const QString words = !message_.isEmpty() ? message_ : showFind ? kMissing.arg(missing_) : QString();
  const qreal px = textPixelSize_;
  const qreal findLabel = px * 1.25;
  // At a text size of 20 the label is 25 and the button 38.4 high, or controlHeight_ if that is
  // more.
  const QSizeF findSize(QFontMetricsF(theme::font(findLabel)).horizontalAdvance(kFind) + 2 * findLabel,
                        qMax(px * 2.4 * 0.8, controlHeight_));
  find_->setMetrics(findSize, findLabel, false);
  const qreal gap = px;
  // At least 1, so the words still have a width to wrap in before setMetrics() has given one.
  const qreal textWidth = qMax<qreal>(1, showFind ? width_ - findSize.width() - gap : width_);
  // As many lines as the words need: an instruction that is cut is never read whole.
  const qreal textHeight =
      QFontMetricsF(text_->font()).boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, words).height();
  // The greatest need wins: at a text size of 20 the floor is 48, while words 50 high ask for 66.
  const qreal h = std::max({px * 2.4, showFind ? findSize.height() + px * 0.4 : 0.0, textHeight + px * 0.8});
  // Comes before the placing below, which reads the new width() and height().
  setFixedSize(QSizeF(width_, h).toSize());
  find_->move(int(width() - find_->width()), int((height() - find_->height()) / 2));
  text_->setGeometry(0, 0, int(textWidth), height());
  text_->setText(words);
  text_->setToolTip(words);
}
