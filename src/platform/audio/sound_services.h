#pragma once

#include <functional>
#include <memory>

class AudioThread;
class Clock;

// What a sound output uses of the app's services: the one thread that makes every SDL call, and
// the clock of the start timeouts (asked at each sound, so a clock a test puts in place is used).
// Apart from the mixer, so that the services can name it without the mixer's header.
struct SoundServices {
  std::shared_ptr<AudioThread> thread;
  std::function<Clock&()> clock;
};
