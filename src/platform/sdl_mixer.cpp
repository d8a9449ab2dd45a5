#include "platform/sdl_mixer.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <utility>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/sdl_output.h"

void StartWait::complete(std::exception_ptr error) {
  if (done_) return;
  done_ = true;
  error_ = std::move(error);
  if (auto h = std::exchange(waiter_, {})) h.resume();
}

namespace {

// SDL_mixer is one global object, so only one SdlMixer can have it open.
SdlMixer* openMixer = nullptr;

void closeOpenMixer() {
  if (openMixer) openMixer->close();
}

QString sdlError() { return QString::fromUtf8(SDL_GetError()); }

}  // namespace

// Rides along with one play as a mixer effect: the mixer calls it for every stretch of the
// channel it mixes, on its audio thread, and tells it when the channel is done.
struct StartProbe {
  std::weak_ptr<SdlMixer> mixer;
  QObject* relay;
  std::uint64_t token;
  bool signalled = false;  // only touched under the mixer's audio lock

  void signal() {
    signalled = true;
    QMetaObject::invokeMethod(
        relay,
        [weak = mixer, t = token] {
          if (const auto m = weak.lock()) m->onStarted(t);
        },
        Qt::QueuedConnection);
  }

  static void SDLCALL mixed(int, void*, int, void* self) {
    auto* probe = static_cast<StartProbe*>(self);
    if (!probe->signalled) probe->signal();
  }

  // Also reached when the sound was cut off or ended before a mix reached the probe: the
  // waiting play must end either way.
  static void SDLCALL done(int, void* self) {
    auto* probe = static_cast<StartProbe*>(self);
    if (!probe->signalled) probe->signal();
    delete probe;
  }
};

// What the opening thread hands over. Whoever finds `finished` set under the lock owns `opened`.
struct SdlMixer::Opening {
  std::mutex mutex;
  std::condition_variable finishedChanged;
  bool finished = false;
  bool abandoned = false;  // the mixer closed first; the thread closes what it opened
  sdl_output::Opened opened;
};

SdlMixer::SdlMixer(QString assetFolder, sdl_output::DeviceOpener openDevice)
    : assetFolder_(std::move(assetFolder)), openDevice_(std::move(openDevice)) {}

SdlMixer::~SdlMixer() { close(); }

void SdlMixer::startOpening() {
  if (state_ != State::Closed) return;
  if (openMixer) {
    debug_console::print(QStringLiteral("audio: the sound output is already in use; playing silently"));
    state_ = State::Silent;
    return;
  }
  openMixer = this;
  state_ = State::Opening;
  relay_ = std::make_unique<QObject>();
  opening_ = std::make_shared<Opening>();
  // Closing while Qt still runs keeps the audio thread from calling into a half-destroyed process.
  static const bool postRoutineAdded = (qAddPostRoutine(closeOpenMixer), true);
  Q_UNUSED(postRoutineAdded);

  openingThread_ = std::thread([opening = opening_, opener = openDevice_, relay = relay_.get(),
                                weak = weak_from_this()] {
    sdl_output::Opened opened = sdl_output::open(opener);
    const std::lock_guard lock(opening->mutex);
    opening->finished = true;
    if (opening->abandoned) {
      if (opened.open) sdl_output::close();
      sdl_output::endThread();
      return;
    }
    sdl_output::endThread();
    opening->opened = std::move(opened);
    opening->finishedChanged.notify_all();
    // Posted under the lock: close() abandons the opening under it before it lets the relay go.
    QMetaObject::invokeMethod(
        relay,
        [weak] {
          if (const auto mixer = weak.lock()) mixer->onOpened();
        },
        Qt::QueuedConnection);
  });
}

void SdlMixer::open() {
  startOpening();
  if (state_ != State::Opening) return;
  {
    std::unique_lock lock(opening_->mutex);
    opening_->finishedChanged.wait(lock, [this] { return opening_->finished; });
  }
  onOpened();
}

void SdlMixer::onOpened() {
  if (state_ != State::Opening) return;
  {
    const std::lock_guard lock(opening_->mutex);
    if (!opening_->finished) return;
  }
  openingThread_.join();
  const sdl_output::Opened opened = std::move(opening_->opened);
  opening_.reset();
  takeOpened(opened);
}

void SdlMixer::takeOpened(const sdl_output::Opened& opened) {
  for (const QString& line : opened.lines) debug_console::print(line);
  if (opened.open) {
    state_ = State::Open;
    channelCount_ = opened.channels;
    for (int c = channelCount_ - 1; c >= 0; --c) freeChannels_.push_back(c);
  } else {
    state_ = State::Silent;
    openMixer = nullptr;
  }
  // Starting a sound may resume code that lets go of the last owner of this mixer.
  const std::shared_ptr<SdlMixer> keepAlive = weak_from_this().lock();
  const std::vector<WaitingStart> waiting = std::exchange(waitingStarts_, {});
  for (const WaitingStart& w : waiting) {
    if (w.wait->isDone()) continue;  // it gave up waiting
    if (w.channel->released) {
      w.wait->complete();
      continue;
    }
    try {
      startNow(*w.channel, w.soundPath, w.wait);
    } catch (...) {
      w.wait->complete(std::current_exception());
    }
  }
}

void SdlMixer::close() {
  const State was = std::exchange(state_, State::ClosedForGood);
  bool deviceOpen = was == State::Open;
  if (was == State::Opening) {
    std::unique_lock lock(opening_->mutex);
    if (opening_->finished) {
      lock.unlock();
      openingThread_.join();
      deviceOpen = opening_->opened.open;
    } else {
      // A sound server that hangs must not hold up the app's end.
      opening_->abandoned = true;
      lock.unlock();
      openingThread_.detach();
    }
    opening_.reset();
  }
  if (deviceOpen) {
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : std::as_const(chunks_)) Mix_FreeChunk(c);
    chunks_.clear();
    sdl_output::close();
  }
  if (openMixer == this) openMixer = nullptr;
  // Later, not now: close() may run inside one of the relay's own calls, when the play it
  // completes lets go of the last player. Plays still waiting end by their timeouts.
  if (relay_) relay_.release()->deleteLater();
  waitingStarts_.clear();
  pending_.clear();
  freeChannels_.clear();
}

QString SdlMixer::driverName() const {
  if (state_ != State::Open) return QString();
  return QString::fromUtf8(SDL_GetCurrentAudioDriver());
}

void SdlMixer::releaseChannel(MixerChannel& channel) {
  channel.released = true;
  if (state_ != State::Open || channel.number < 0) return;
  Mix_HaltChannel(channel.number);
  Mix_UnregisterAllEffects(channel.number);
  freeChannels_.push_back(std::exchange(channel.number, -1));
}

std::shared_ptr<StartWait> SdlMixer::start(std::shared_ptr<MixerChannel> channel, const QString& soundPath) {
  auto wait = std::make_shared<StartWait>();
  startOpening();
  if (state_ == State::Opening) {
    waitingStarts_.push_back({std::move(channel), soundPath, wait});
    scheduleTimeout(wait, soundPath);
    return wait;
  }
  startNow(*channel, soundPath, wait);
  if (!wait->isDone()) scheduleTimeout(wait, soundPath);
  return wait;
}

void SdlMixer::startNow(MixerChannel& channel, const QString& soundPath, const std::shared_ptr<StartWait>& wait) {
  if (state_ == State::Silent) {
    if (!QFile::exists(soundFile(soundPath)))
      throw AudioError(QStringLiteral("sound \"%1\" not found").arg(soundPath).toStdString());
    wait->complete();
    return;
  }
  if (state_ == State::Open && channel.number < 0 && !channel.released) {
    if (freeChannels_.empty()) {
      const int before = channelCount_;
      channelCount_ = Mix_AllocateChannels(std::max(8, before * 2));
      for (int c = channelCount_ - 1; c >= before; --c) freeChannels_.push_back(c);
    }
    channel.number = freeChannels_.back();
    freeChannels_.pop_back();
  }
  if (state_ != State::Open || channel.number < 0)
    throw AudioError(QStringLiteral("cannot play \"%1\": the sound output is closed").arg(soundPath).toStdString());

  const int number = channel.number;
  Mix_Chunk* sound = chunk(soundPath);
  Mix_UnregisterAllEffects(number);  // a probe left behind by a sound that ended before its first mix
  if (Mix_PlayChannel(number, sound, 0) < 0)
    throw AudioError(QStringLiteral("cannot play \"%1\": %2").arg(soundPath, sdlError()).toStdString());

  // Registered after the play call, so its first mix is one of the new sound.
  const std::uint64_t token = ++nextToken_;
  auto* probe = new StartProbe{weak_from_this(), relay_.get(), token};
  pending_.emplace(token, wait);
  if (Mix_RegisterEffect(number, &StartProbe::mixed, &StartProbe::done, probe) == 0) {
    delete probe;
    pending_.erase(token);
    throw AudioError(QStringLiteral("cannot play \"%1\": %2").arg(soundPath, sdlError()).toStdString());
  }
  // A sound shorter than one mix may already be over, and a probe on an idle channel never runs.
  if (Mix_Playing(number) == 0) onStarted(token);
}

void SdlMixer::scheduleTimeout(const std::shared_ptr<StartWait>& wait, const QString& soundPath) {
  appClock().schedule(startTimeout, [wait, weak = weak_from_this(), soundPath] {
    if (wait->isDone()) return;
    if (auto mixer = weak.lock()) mixer->reportLateStart(soundPath);
    wait->complete();
  });
}

void SdlMixer::onStarted(std::uint64_t token) {
  const auto it = pending_.find(token);
  if (it == pending_.end()) return;
  const auto wait = it->second;
  pending_.erase(it);
  wait->complete();
}

void SdlMixer::reportLateStart(const QString& soundPath) {
  // Once is enough: a dead output would otherwise add a line at every roulette tick.
  if (std::exchange(lateStartReported_, true)) return;
  debug_console::print(QStringLiteral("audio: \"%1\" did not start within %2 ms; going on without it")
                           .arg(soundPath)
                           .arg(startTimeout.count()));
}

QString SdlMixer::soundFile(const QString& soundPath) const {
  if (assetFolder_.isEmpty()) return assets::resolve(assets::soundPath(soundPath));
  return assetFolder_ + QLatin1Char('/') + soundPath;
}

Mix_Chunk* SdlMixer::chunk(const QString& soundPath) {
  if (Mix_Chunk* cached = chunks_.value(soundPath)) return cached;
  QFile file(soundFile(soundPath));
  if (!file.open(QIODevice::ReadOnly))
    throw AudioError(QStringLiteral("sound \"%1\" not found").arg(soundPath).toStdString());
  const QByteArray bytes = file.readAll();  // the mixer decodes everything during the load call
  Mix_Chunk* decoded =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size())), 1);
  if (!decoded)
    throw AudioError(
        QStringLiteral("sound \"%1\" cannot be decoded: %2").arg(soundPath, sdlError()).toStdString());
  chunks_.insert(soundPath, decoded);
  return decoded;
}

std::chrono::microseconds SdlMixer::decode(const QString& soundPath) {
  open();
  if (state_ != State::Open)
    throw AudioError(QStringLiteral("cannot decode \"%1\": no sound output").arg(soundPath).toStdString());
  const Mix_Chunk* sound = chunk(soundPath);
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const long long frames = sound->alen / (SDL_AUDIO_BITSIZE(format) / 8 * channels);
  return std::chrono::microseconds(frames * 1'000'000 / frequency);
}
