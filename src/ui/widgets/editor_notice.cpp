#include "ui/widgets/editor_notice.h"

#include <QFontMetricsF>
#include <QLabel>

#include "platform/system/clock.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"

namespace {
const QString kFind = QStringLiteral("フォルダから探す");
const QString kMissing = QStringLiteral("見つからない写真が %1 枚あります（灰色の絵）。押すと選び直せます。");
}  // namespace

EditorNotice::EditorNotice(AppContext context, QWidget* parent)
    : QWidget(parent), context_(context), text_(new QLabel(this)), find_(new RaisedButton(kFind, theme::blue, theme::white, this)) {
  text_->setWordWrap(false);
  text_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  connect(find_, &QAbstractButton::clicked, this, &EditorNotice::findInFolderPressed);
  render();
}

void EditorNotice::setMissingCount(int count) {
  if (count == missing_) return;
  const bool had = hasContent();
  missing_ = count;
  render();
  if (had != hasContent()) Q_EMIT contentChanged();
}

void EditorNotice::flash(const QString& message) {
  const bool had = hasContent();
  message_ = message;
  render();
  if (had != hasContent()) Q_EMIT contentChanged();
  // A callback, not a sleeping task: a message still on show when the app ends leaves nothing behind.
  context_.clock().schedule(messageTime, [self = QPointer<EditorNotice>(this), serial = ++messageSerial_] {
    // A later message has its own time.
    if (!self || self->messageSerial_ != serial) return;
    self->message_.clear();
    self->render();
    if (!self->hasContent()) Q_EMIT self->contentChanged();
  });
}

qreal EditorNotice::heightFor(qreal textPixelSize) const { return textPixelSize * 2.4; }

void EditorNotice::setMetrics(qreal width, qreal textPixelSize) {
  textPixelSize_ = textPixelSize;
  const qreal h = heightFor(textPixelSize);
  setFixedSize(QSizeF(width, h).toSize());
  text_->setFont(theme::font(textPixelSize));
  find_->setMetrics(QSizeF(QFontMetricsF(theme::font(textPixelSize)).horizontalAdvance(kFind) + 2 * textPixelSize, h * 0.8),
                    textPixelSize, false);
  render();
}

void EditorNotice::render() {
  const bool showFind = missing_ > 0;
  find_->setVisible(showFind);
  const QString words = !message_.isEmpty() ? message_ : showFind ? kMissing.arg(missing_) : QString();
  const qreal gap = textPixelSize_;
  const int textRight = showFind ? int(width() - find_->width() - gap) : width();
  find_->move(width() - find_->width(), (height() - find_->height()) / 2);
  text_->setGeometry(0, 0, qMax(0, textRight), height());
  // A long message is cut to the line, and can be read whole from its tooltip.
  text_->setText(QFontMetricsF(text_->font()).elidedText(words, Qt::ElideRight, text_->width()));
  text_->setToolTip(words);
}
