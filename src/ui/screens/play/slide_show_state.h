#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/system/app_context.h"
#include "platform/system/assets.h"
#include "platform/system/clock.h"

// The state of one slide-show screen and its show loop: each photo for five seconds, with the
// shutter sound at the start and at every advance. Shared by the user's and the sample show.
class SlideShowState : public QObject {
  Q_OBJECT
  const AppContext context_;  // made first: the players come from its sound output

 public:
  static constexpr Millis showTime{5000};
  static constexpr auto shutterSound = "sounds/camera.mp3";

  explicit SlideShowState(AppContext context);
  ~SlideShowState() override;

  int currentIndex = 0;
  bool isStopped = true;
  std::unique_ptr<AudioPlayer> effectPlayer;

  // "スライドスタート": the show runs over the photos there are now.
  void start();
  // Leaving the screen: the running show ends by itself within two waits.
  void stop();
  // The host's own step while the show runs: photo `index` of the show (kept within it) at once,
  // with the shutter sound, for a whole showing time from now; the timed show goes on from there.
  void showPhoto(int index);
  // When the photo on show gives way to the next, on the app's clock, while the show runs.
  Millis nextChange() const { return nextChange_; }

 Q_SIGNALS:
  void changed();

 protected:
  // The show loop over `count` photos; nobody waits for it.
  QCoro::Task<> runShow(int count);
  virtual QCoro::Task<> startLoop() = 0;

 private:
  void playShutter();
  // One showing time, made longer by every step of the host's during it; false once the state is gone.
  QCoro::Task<bool> waitShowTime();

  int showCount_ = 0;
  Millis nextChange_{0};
  bool stepped_ = false;  // the host stepped during the running wait
};

class SlideScreenState final : public SlideShowState {
  Q_OBJECT
 public:
  SlideScreenState(AppContext context, std::function<int()> photoCount)
      : SlideShowState(context), photoCount_(std::move(photoCount)) {}
  QCoro::Task<> startSlide(int n) { return runShow(n); }

 protected:
  QCoro::Task<> startLoop() override { return startSlide(photoCount_()); }

 private:
  std::function<int()> photoCount_;
};

class SampleSlideScreenState final : public SlideShowState {
  Q_OBJECT
 public:
  using SlideShowState::SlideShowState;
  QCoro::Task<> startSlide() { return runShow(assets::sampleCount); }

 protected:
  QCoro::Task<> startLoop() override { return startSlide(); }
};
