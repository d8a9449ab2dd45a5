#include "platform/audio.h"

#include "platform/sdl_audio.h"

namespace {

AudioService* current = nullptr;

SdlAudioService& realService() {
  // Never destroyed: players may outlive static destruction, and the mixer itself is closed
  // when the application object goes (see SdlMixer).
  static auto* const real = new SdlAudioService;
  return *real;
}

}  // namespace

AudioService& audio() { return current ? *current : realService(); }

void setAudio(AudioService* service) { current = service; }

void openSoundOutput() { realService().startOpening(); }
