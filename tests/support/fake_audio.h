#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/system/clock.h"

// Stands in for the sound output: records what is asked of it, on the app clock, and can be told
// to start late or to fail. Installs itself as the audio service while it lives.
class FakeAudio final : public AudioService {
 public:
  enum class Kind { Create, Play, Dispose };
  struct Event {
    Millis time;
    QString playerId;
    Kind kind;
    QString soundPath;  // empty but for Play
    bool failed = false;
    bool operator==(const Event&) const = default;
  };

  FakeAudio();
  ~FakeAudio() override;
  FakeAudio(const FakeAudio&) = delete;
  FakeAudio& operator=(const FakeAudio&) = delete;

  std::unique_ptr<AudioPlayer> createPlayer(std::optional<QString> playerId = std::nullopt) override;

  // Time from a play call to "playback started"; zero completes the play at once.
  void setStartDelay(Millis delay);
  // Plays of these sounds throw AudioError.
  void failSound(const QString& soundPath);
  // Making a player with this id throws AudioError.
  void failPlayer(const QString& playerId);
  // Every dispose throws AudioError (after stopping the player, as a failing platform might).
  void failDispose(bool fail = true);

  const std::vector<Event>& events() const;
  std::vector<Event> events(Kind kind) const;
  QStringList soundsPlayed() const;  // in call order, failed plays included
  // The most tick players (ids "2" and "3") that were alive, made and not yet disposed, at one time.
  int maxTickPlayersAlive() const;

  struct Log;  // shared with the players, which may outlive the fake

 private:
  std::shared_ptr<Log> log_;
};

const char* toString(FakeAudio::Kind kind);
void PrintTo(const FakeAudio::Event& event, std::ostream* os);
