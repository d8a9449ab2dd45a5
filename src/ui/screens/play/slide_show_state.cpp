#include "ui/screens/play/slide_show_state.h"

#include <QPointer>

#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"

SlideShowState::SlideShowState(AppContext context) : context_(context), effectPlayer(context.audio().createPlayer()) {}

SlideShowState::~SlideShowState() = default;

void SlideShowState::stop() {
  isStopped = true;
  Q_EMIT changed();
}

void SlideShowState::start() {
  isStopped = false;
  nextChange_ = context_.clock().now() + showTime;
  Q_EMIT changed();
  runDetached(startLoop());
}

void SlideShowState::playShutter() {
  // Never waited for: a new shutter goes to the same player whether or not the last one ended.
  runDetached(effectPlayer->play(QString::fromLatin1(shutterSound)));
}

void SlideShowState::showPhoto(int index) {
  if (isStopped || showCount_ <= 0) return;
  index = qBound(0, index, showCount_ - 1);
  if (index == currentIndex) return;
  currentIndex = index;
  stepped_ = true;
  nextChange_ = context_.clock().now() + showTime;
  playShutter();
  Q_EMIT changed();
}

QCoro::Task<bool> SlideShowState::waitShowTime() {
  QPointer<SlideShowState> self(this);
  nextChange_ = context_.clock().now() + showTime;
  for (Millis left = showTime; left > Millis(0); left = self->nextChange_ - self->context_.clock().now()) {
    co_await self->context_.clock().sleep(left);
    if (!self) co_return false;
  }
  co_return true;
}

QCoro::Task<> SlideShowState::runShow(int count) {
  QPointer<SlideShowState> self(this);
  const int bound = count - 1;
  showCount_ = count;
  currentIndex = 0;
  playShutter();
  for (;;) {
    // Whether to advance is decided before the wait, so a stop asked for during it still lets one
    // advance run; after a step of the host's it is decided again from the photo now on show,
    // which has had its whole time.
    bool advance = currentIndex < bound && !isStopped;
    stepped_ = false;
    QCoro::Task<bool> waiting = waitShowTime();
    if (!co_await std::move(waiting) || !self) co_return;
    if (stepped_) advance = currentIndex < bound && !isStopped;
    if (!advance) break;
    ++currentIndex;
    playShutter();
    Q_EMIT changed();
    debug_console::print(QStringLiteral("5秒後に実行される:") + QString::number(currentIndex));
  }
  currentIndex = 0;
  isStopped = true;
  Q_EMIT changed();
}
