#include "ui/screens/play/slide_show_state.h"

#include <QPointer>

#include "platform/debug_console.h"
#include "util/detached_task.h"

SlideShowState::SlideShowState() : effectPlayer(audio().createPlayer()) {}

SlideShowState::~SlideShowState() = default;

void SlideShowState::stop() {
  isStopped = true;
  Q_EMIT changed();
}

void SlideShowState::start() {
  isStopped = false;
  Q_EMIT changed();
  runDetached(startLoop());
}

void SlideShowState::playShutter() {
  // Never waited for: a new shutter goes to the same player whether or not the last one ended.
  runDetached(effectPlayer->play(QString::fromLatin1(shutterSound)));
}

QCoro::Task<> SlideShowState::runShow(int count) {
  QPointer<SlideShowState> self(this);
  const int bound = count - 1;
  currentIndex = 0;
  playShutter();
  while (currentIndex < bound && !isStopped) {
    co_await appClock().sleep(showTime);
    if (!self) co_return;
    ++currentIndex;
    playShutter();
    Q_EMIT changed();
    debug_console::print(QStringLiteral("5秒後に実行される:") + QString::number(currentIndex));
  }
  co_await appClock().sleep(showTime);
  if (!self) co_return;
  currentIndex = 0;
  isStopped = true;
  Q_EMIT changed();
}

