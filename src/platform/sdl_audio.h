#pragma once

#include <chrono>
#include <memory>

#include "platform/audio.h"

class SdlMixer;

// The real sound output: SDL2_mixer, one mixer channel per player object, every asset sound
// decoded once and kept in memory. Without a sound device it plays silently in real time.
class SdlAudioService final : public AudioService {
 public:
  // assetFolder holds "sounds/…"; empty means the program's own assets.
  explicit SdlAudioService(QString assetFolder = QString());
  ~SdlAudioService() override;

  std::unique_ptr<AudioPlayer> createPlayer(std::optional<QString> playerId = std::nullopt) override;

  // Opens the output now; the first player opens it otherwise.
  void open();
  // The SDL audio driver in use ("pulseaudio", "dummy", …), empty while no output is open.
  QString driverName() const;
  // Decodes a sound ahead of its first play and returns its length. Throws AudioError.
  std::chrono::microseconds decode(const QString& soundPath);

 private:
  std::shared_ptr<SdlMixer> mixer_;
};

// Opens the real sound output at start-up: a sound server may take a second or two before it
// takes samples steadily, and that had better be over before the first sound.
void openSoundOutput();
