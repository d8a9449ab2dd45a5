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

void StartWait::complete() {
  if (done_) return;
  done_ = true;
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

SdlMixer::SdlMixer(QString assetFolder) : assetFolder_(std::move(assetFolder)) {}

SdlMixer::~SdlMixer() { close(); }

void SdlMixer::open() {
  if (state_ != State::Closed) return;
  if (openMixer) {
    debug_console::print(QStringLiteral("audio: the sound output is already in use; playing silently"));
    state_ = State::Silent;
    return;
  }
  if (!openDevice()) {
    const QString failure = sdlError();
    // The dummy driver keeps the mixer's callbacks running in real time, so the game's rhythm
    // stays right without a sound device.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool silentOutput = openDevice();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    debug_console::print(QStringLiteral("audio: cannot open the sound output (%1); playing silently")
                             .arg(silentOutput ? failure : failure + QStringLiteral("; ") + sdlError()));
    if (!silentOutput) {
      state_ = State::Silent;
      return;
    }
  }
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
    debug_console::print(QStringLiteral("audio: no MP3 decoder (%1)").arg(sdlError()));
  state_ = State::Open;
  openMixer = this;
  relay_ = std::make_unique<QObject>();
  channelCount_ = Mix_AllocateChannels(-1);
  for (int c = channelCount_ - 1; c >= 0; --c) freeChannels_.push_back(c);

  // Closing while Qt still runs keeps the audio thread from calling into a half-destroyed process.
  static const bool postRoutineAdded = (qAddPostRoutine(closeOpenMixer), true);
  Q_UNUSED(postRoutineAdded);
}

bool SdlMixer::openDevice() {
  // SDL would otherwise take SIGINT and SIGTERM for its own event queue, which nobody reads, and
  // the app could no longer be ended by the system.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
  if (Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, chunkFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) < 0) {
    const QByteArray failure = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetError("%s", failure.constData());
    return false;
  }
  return true;
}

void SdlMixer::close() {
  const bool wasOpen = state_ == State::Open;
  state_ = State::ClosedForGood;
  if (!wasOpen) return;
  Mix_HaltChannel(-1);
  for (Mix_Chunk* c : std::as_const(chunks_)) Mix_FreeChunk(c);
  chunks_.clear();
  Mix_CloseAudio();  // joins the audio thread and drops every probe still registered
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Later, not now: close() may run inside one of the relay's own calls, when the play it
  // completes lets go of the last player.
  relay_.release()->deleteLater();
  pending_.clear();
  freeChannels_.clear();
  openMixer = nullptr;
}

QString SdlMixer::driverName() const {
  if (state_ != State::Open) return QString();
  return QString::fromUtf8(SDL_GetCurrentAudioDriver());
}

int SdlMixer::acquireChannel() {
  if (state_ != State::Open) return -1;
  if (freeChannels_.empty()) {
    const int before = channelCount_;
    channelCount_ = Mix_AllocateChannels(std::max(8, before * 2));
    for (int c = channelCount_ - 1; c >= before; --c) freeChannels_.push_back(c);
  }
  const int channel = freeChannels_.back();
  freeChannels_.pop_back();
  return channel;
}

void SdlMixer::releaseChannel(int channel) {
  if (state_ != State::Open || channel < 0) return;
  Mix_HaltChannel(channel);
  Mix_UnregisterAllEffects(channel);
  freeChannels_.push_back(channel);
}

std::shared_ptr<StartWait> SdlMixer::start(int channel, const QString& soundPath) {
  auto wait = std::make_shared<StartWait>();
  if (state_ == State::Silent) {
    if (!QFile::exists(soundFile(soundPath)))
      throw AudioError(QStringLiteral("sound \"%1\" not found").arg(soundPath).toStdString());
    wait->complete();
    return wait;
  }
  if (state_ != State::Open || channel < 0)
    throw AudioError(QStringLiteral("cannot play \"%1\": the sound output is closed").arg(soundPath).toStdString());

  Mix_Chunk* sound = chunk(soundPath);
  Mix_UnregisterAllEffects(channel);  // a probe left behind by a sound that ended before its first mix
  if (Mix_PlayChannel(channel, sound, 0) < 0)
    throw AudioError(QStringLiteral("cannot play \"%1\": %2").arg(soundPath, sdlError()).toStdString());

  // Registered after the play call, so its first mix is one of the new sound.
  const std::uint64_t token = ++nextToken_;
  auto* probe = new StartProbe{weak_from_this(), relay_.get(), token};
  pending_.emplace(token, wait);
  if (Mix_RegisterEffect(channel, &StartProbe::mixed, &StartProbe::done, probe) == 0) {
    delete probe;
    pending_.erase(token);
    throw AudioError(QStringLiteral("cannot play \"%1\": %2").arg(soundPath, sdlError()).toStdString());
  }
  // A sound shorter than one mix may already be over, and a probe on an idle channel never runs.
  if (Mix_Playing(channel) == 0) onStarted(token);

  appClock().schedule(startTimeout, [wait, weak = weak_from_this(), soundPath] {
    if (wait->isDone()) return;
    if (auto mixer = weak.lock()) mixer->reportLateStart(soundPath);
    wait->complete();
  });
  return wait;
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
