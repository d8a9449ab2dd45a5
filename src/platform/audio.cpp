#include "platform/audio.h"

#include "platform/sdl_audio.h"

namespace {
AudioService* current = nullptr;
}

AudioService& audio() {
  // Never destroyed: players may outlive static destruction, and the mixer itself is closed
  // when the application object goes (see SdlMixer).
  static auto* const real = new SdlAudioService;
  return current ? *current : *real;
}

void setAudio(AudioService* service) { current = service; }
