#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "platform/audio/sdl_audio.h"

// Opens the sound output and runs the event loop until it is open or known to be silent, as the
// app's first sound would find it a moment after start-up. False when it took more than 10 s.
inline bool openSoundOutput(SdlAudioService& service) {
  service.startOpening();
  const QDeadlineTimer deadline(10000);
  while (service.isOpening() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return !service.isOpening();
}
