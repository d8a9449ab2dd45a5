#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// A sound that cannot be played: a missing or undecodable asset, a disposed player, a closed output.
class AudioError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One player object, named by a player id.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  virtual QString playerId() const = 0;
  // Plays the asset sound at "assets/" + soundPath (e.g. "sounds/po.mp3"); completes when playback
  // has really started, not when it ends. Playing on a player that still sounds gives it the new
  // sound. Throws AudioError.
  virtual QCoro::Task<> play(QString soundPath) = 0;
  // Stops whatever it plays and releases the platform player; completes when done. Throws AudioError.
  virtual QCoro::Task<> dispose() = 0;
};

class AudioService {
 public:
  virtual ~AudioService() = default;
  // Makes a player with the given id, or a fresh random id when none is given; its platform player
  // is created at once.
  virtual std::unique_ptr<AudioPlayer> createPlayer(std::optional<QString> playerId = std::nullopt) = 0;
};
