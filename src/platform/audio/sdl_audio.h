#pragma once

#include <chrono>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/sdl_mixer.h"
#include "platform/audio/sdl_output.h"

// The real sound output: SDL2_mixer, one mixer channel per player object, every asset sound
// decoded once and kept in memory. Without a sound device it plays silently in real time.
class SdlAudioService final : public AudioService {
 public:
  // assetFolder holds "sounds/…"; empty means the program's own assets.
  explicit SdlAudioService(SdlMixer::Services services, QString assetFolder = QString());
  // With another way of opening the output device (tests use one that blocks).
  SdlAudioService(SdlMixer::Services services, QString assetFolder, sdl_output::DeviceOpener openDevice);
  ~SdlAudioService() override;

  std::unique_ptr<AudioPlayer> createPlayer(std::optional<QString> playerId = std::nullopt) override;

  // Starts opening the output off the UI thread; the first player starts it otherwise. Sounds
  // asked for before it is open wait for it, within the start timeout.
  void startOpening();
  // True from the start of the opening until the output is open or known to be silent.
  bool isOpening() const;
  // The SDL audio driver in use ("pulseaudio", "dummy", …), empty while no output is open.
  QString driverName() const;
  // Decodes a sound ahead of its first play and returns its length, once the output is open.
  // Throws AudioError.
  QCoro::Task<std::chrono::microseconds> decode(QString soundPath);

 private:
  std::shared_ptr<SdlMixer> mixer_;
};
