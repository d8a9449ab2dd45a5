#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/system/app_context.h"
#include "platform/system/assets.h"
#include "platform/system/clock.h"

// The state of one roulette screen and its spin loop, shared by the user's and the sample
// roulette: ticks of 2 x D until Stop, five slowing ticks, then the decision sound.
class RouletteState : public QObject {
  Q_OBJECT
  const AppContext context_;  // made first: the players come from its sound output

 public:
  static constexpr Millis tickWait{150};  // D
  static constexpr int slowingTicks = 5;

  RouletteState(AppContext context, std::function<int()> photoCount);
  ~RouletteState() override;

  int currentIndex = 0;
  bool canStart = true;
  bool isPhotoShown = false;
  bool isStopped = true;
  std::unique_ptr<AudioPlayer> effectPlayer;

  bool startEnabled() const { return isStopped && canStart && photoCount_() > 0; }
  void start();
  // Only asks the running spin to stop; the button changes when the running tick ends.
  void stop() { isStopped = true; }
  void pass();
  void tooBad();
  // The screen is covered for good: a running spin ends quietly at its next tick boundary.
  void leave() { left_ = true; }

 Q_SIGNALS:
  void changed();

 protected:
  QCoro::Task<> runSpin(int wrap);
  virtual QCoro::Task<> startLoop() = 0;
  std::function<int()> photoCount_;

 private:
  QCoro::Task<bool> tick(const QString& playerId, Millis wait, int wrap);
  void playEffect(const char* sound);
  bool left_ = false;
};

class RouletteScreenState final : public RouletteState {
  Q_OBJECT
 public:
  using RouletteState::RouletteState;
  QCoro::Task<> startRoulette(int n) { return runSpin(n); }

 protected:
  QCoro::Task<> startLoop() override { return startRoulette(photoCount_()); }
};

class SampleRouletteScreenState final : public RouletteState {
  Q_OBJECT
 public:
  explicit SampleRouletteScreenState(AppContext context) : RouletteState(context, [] { return assets::sampleCount; }) {}
  QCoro::Task<> startRoulette() { return runSpin(10); }

 protected:
  QCoro::Task<> startLoop() override { return startRoulette(); }
};
