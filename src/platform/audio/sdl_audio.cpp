/*
 * Gives each player a mixer channel of its own and passes its plays to the one SdlMixer that the
 * service and its players share. play() and dispose() are called on the UI thread, have the mixer
 * queue the work, and suspend on the StartWait it returns. A play after the service has gone
 * throws AudioError, because the mixer is closed by then.
 */
#include "platform/audio/sdl_audio.h"

#include <QUuid>

#include "platform/audio/sdl_mixer.h"

namespace {

class SdlAudioPlayer final : public AudioPlayer {
 public:
  SdlAudioPlayer(std::shared_ptr<SdlMixer> mixer, QString id)
      : mixer_(std::move(mixer)), id_(std::move(id)), channel_(std::make_shared<MixerChannel>()) {}
  ~SdlAudioPlayer() override { release(); }

  QString playerId() const override { return id_; }

  QCoro::Task<> play(QString soundPath) override {
    if (disposed_) throw AudioError(QStringLiteral("player %1 is disposed").arg(id_).toStdString());
    // The wait is held here, not by the player, so a player destroyed meanwhile is never touched.
    const std::shared_ptr<StartWait> started = mixer_->start(channel_, soundPath);
    // Returns normally when the start timeout ends the wait too; only a failure reported by the
    // mixer is thrown here.
    co_await *started;
  }

  QCoro::Task<> dispose() override {
    // Held here, not by the player, so a player destroyed meanwhile is never touched.
    const std::shared_ptr<StartWait> stopped = release();
    co_await *stopped;
  }

 private:
  // Sets the flag before handing the channel back, so dispose() followed by the destructor
  // releases it once; the second call gets a wait that is already complete and does not suspend.
  std::shared_ptr<StartWait> release() {
    if (std::exchange(disposed_, true)) {
      auto done = std::make_shared<StartWait>();
      done->complete();
      return done;
    }
    return mixer_->releaseChannel(channel_);
  }

  std::shared_ptr<SdlMixer> mixer_;
  QString id_;
  std::shared_ptr<MixerChannel> channel_;  // shared with plays that wait for the output
  bool disposed_ = false;
};

}  // namespace

SdlAudioService::SdlAudioService(SdlMixer::Services services, QString assetFolder)
    : mixer_(std::make_shared<SdlMixer>(std::move(services), std::move(assetFolder))) {}

SdlAudioService::SdlAudioService(SdlMixer::Services services, QString assetFolder, sdl_output::DeviceOpener openDevice)
    : mixer_(std::make_shared<SdlMixer>(std::move(services), std::move(assetFolder), std::move(openDevice))) {}

// Closed explicitly, since players that outlive the service still hold the mixer and would delay
// its destructor.
SdlAudioService::~SdlAudioService() { mixer_->close(); }

std::unique_ptr<AudioPlayer> SdlAudioService::createPlayer(std::optional<QString> playerId) {
  mixer_->startOpening();
  QString id = playerId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
  return std::make_unique<SdlAudioPlayer>(mixer_, std::move(id));
}

void SdlAudioService::startOpening() { mixer_->startOpening(); }

bool SdlAudioService::isOpening() const { return mixer_->isOpening(); }

QString SdlAudioService::driverName() const { return mixer_->driverName(); }

QCoro::Task<std::chrono::microseconds> SdlAudioService::decode(QString soundPath) { return mixer_->decode(std::move(soundPath)); }
