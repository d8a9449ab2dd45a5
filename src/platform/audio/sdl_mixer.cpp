#include "platform/audio/sdl_mixer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QCoro/QCoroFuture>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_thread.h"
#include "platform/audio/sdl_output.h"
#include "platform/system/assets.h"
#include "platform/system/clock.h"
#include "platform/system/debug_console.h"

using namespace std::chrono_literals;

void StartWait::complete(std::exception_ptr error) {
  if (done_) return;
  done_ = true;
  error_ = std::move(error);
  if (auto h = std::exchange(waiter_, {})) h.resume();
}

namespace {

QString sdlError() { return QString::fromUtf8(SDL_GetError()); }

AudioError closedError(const QString& soundPath) {
  return AudioError(QStringLiteral("cannot play \"%1\": the sound output is closed").arg(soundPath).toStdString());
}

}  // namespace

// Rides along with one play as a mixer effect: the mixer calls it for every stretch of the
// channel it mixes, on its own mixing thread, and tells it when the channel is done.
struct StartProbe {
  std::weak_ptr<SdlMixer> mixer;
  std::uint64_t token;
  std::shared_ptr<AudioThread> thread;
  bool signalled = false;  // only touched under the mixer's audio lock

  void signal() {
    signalled = true;
    thread->toUi([weak = mixer, t = token] {
      if (const auto m = weak.lock()) m->onStarted(t);
    });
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

// The mixer as the audio thread holds it; only that thread touches it after it is made.
struct SdlMixer::Device {
  std::shared_ptr<AudioThread> thread;
  QString assetFolder;
  sdl_output::DeviceOpener opener;
  std::atomic<bool> closing = false;  // set by the UI thread: jobs still queued do nothing
  bool open = false;
  QHash<QString, Mix_Chunk*> chunks;
  std::vector<int> freeChannels;
  int channelCount = 0;

  // SDL_mixer is one global object, so only one mixer can have it open.
  static inline Device* owner = nullptr;

  std::mutex openedMutex;
  std::optional<sdl_output::Opened> opened;  // handed to the UI thread

  sdl_output::Opened openOutput();
  void closeOutput();
  // Empty: the play ended already; an error text; or nothing when the probe will report.
  std::optional<QString> play(MixerChannel& channel, const QString& soundPath, const std::weak_ptr<SdlMixer>& mixer,
                              std::uint64_t token);
  std::chrono::microseconds length(const QString& soundPath);
  Mix_Chunk* chunk(const QString& soundPath);
  QString soundFile(const QString& soundPath) const;
};

sdl_output::Opened SdlMixer::Device::openOutput() {
  if (owner && owner != this) {
    sdl_output::Opened silent;
    silent.lines << QStringLiteral("audio: the sound output is already in use; playing silently");
    return silent;
  }
  sdl_output::Opened opened = sdl_output::open(opener);
  if (opened.open) {
    open = true;
    owner = this;
    channelCount = opened.channels;
    for (int c = channelCount - 1; c >= 0; --c) freeChannels.push_back(c);
  }
  return opened;
}

void SdlMixer::Device::closeOutput() {
  if (!open) return;
  Mix_HaltChannel(-1);
  for (Mix_Chunk* c : std::as_const(chunks)) Mix_FreeChunk(c);
  chunks.clear();
  freeChannels.clear();
  sdl_output::close();
  open = false;
  if (owner == this) owner = nullptr;
}

std::optional<QString> SdlMixer::Device::play(MixerChannel& channel, const QString& soundPath,
                                              const std::weak_ptr<SdlMixer>& mixer, std::uint64_t token) {
  try {
    if (!open) {
      if (!QFile::exists(soundFile(soundPath)))
        throw AudioError(QStringLiteral("sound \"%1\" not found").arg(soundPath).toStdString());
      return QString();
    }
    if (channel.number < 0) {
      if (freeChannels.empty()) {
        const int before = channelCount;
        channelCount = Mix_AllocateChannels(std::max(8, before * 2));
        for (int c = channelCount - 1; c >= before; --c) freeChannels.push_back(c);
      }
      channel.number = freeChannels.back();
      freeChannels.pop_back();
    }
    const int number = channel.number;
    Mix_Chunk* sound = chunk(soundPath);
    Mix_UnregisterAllEffects(number);  // a probe left behind by a sound that ended before its first mix
    if (Mix_PlayChannel(number, sound, 0) < 0)
      throw AudioError(QStringLiteral("cannot play \"%1\": %2").arg(soundPath, sdlError()).toStdString());
    // Registered after the play call, so its first mix is one of the new sound.
    auto* probe = new StartProbe{mixer, token, thread};
    if (Mix_RegisterEffect(number, &StartProbe::mixed, &StartProbe::done, probe) == 0) {
      delete probe;
      throw AudioError(QStringLiteral("cannot play \"%1\": %2").arg(soundPath, sdlError()).toStdString());
    }
    // A sound shorter than one mix may already be over, and a probe on an idle channel never runs.
    if (Mix_Playing(number) == 0) return QString();
    return std::nullopt;
  } catch (const AudioError& e) {
    return QString::fromUtf8(e.what());
  }
}

std::chrono::microseconds SdlMixer::Device::length(const QString& soundPath) {
  const Mix_Chunk* sound = chunk(soundPath);
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const long long frames = sound->alen / (SDL_AUDIO_BITSIZE(format) / 8 * channels);
  return std::chrono::microseconds(frames * 1'000'000 / frequency);
}

QString SdlMixer::Device::soundFile(const QString& soundPath) const {
  if (assetFolder.isEmpty()) return assets::resolve(assets::soundPath(soundPath));
  return assetFolder + QLatin1Char('/') + soundPath;
}

Mix_Chunk* SdlMixer::Device::chunk(const QString& soundPath) {
  if (Mix_Chunk* cached = chunks.value(soundPath)) return cached;
  QFile file(soundFile(soundPath));
  if (!file.open(QIODevice::ReadOnly))
    throw AudioError(QStringLiteral("sound \"%1\" not found").arg(soundPath).toStdString());
  const QByteArray bytes = file.readAll();  // the mixer decodes everything during the load call
  Mix_Chunk* decoded =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size())), 1);
  if (!decoded)
    throw AudioError(
        QStringLiteral("sound \"%1\" cannot be decoded: %2").arg(soundPath, sdlError()).toStdString());
  chunks.insert(soundPath, decoded);
  return decoded;
}

SdlMixer::SdlMixer(Services services, QString assetFolder, sdl_output::DeviceOpener openDevice)
    : clock_(std::move(services.clock)), device_(std::make_shared<Device>()) {
  device_->thread = std::move(services.thread);
  device_->assetFolder = std::move(assetFolder);
  device_->opener = std::move(openDevice);
}

SdlMixer::~SdlMixer() { close(); }

void SdlMixer::startOpening() {
  if (state_ != State::Closed) return;
  state_ = State::Opening;
  const bool queued = device_->thread->post([device = device_, weak = weak_from_this()] {
    if (device->closing) return;
    sdl_output::Opened opened = device->openOutput();
    {
      const std::lock_guard lock(device->openedMutex);
      device->opened = std::move(opened);
    }
    device->thread->toUi([weak] {
      if (const auto mixer = weak.lock()) mixer->onOpened();
    });
  });
  if (!queued) state_ = State::Silent;
}

void SdlMixer::onOpened() {
  if (state_ != State::Opening) return;
  std::optional<sdl_output::Opened> opened;
  {
    const std::lock_guard lock(device_->openedMutex);
    opened = std::exchange(device_->opened, std::nullopt);
  }
  if (!opened) return;
  for (const QString& line : opened->lines) debug_console::print(line);
  state_ = opened->open ? State::Open : State::Silent;
  driverName_ = opened->driver;
}

void SdlMixer::close() {
  const State was = std::exchange(state_, State::ClosedForGood);
  // Plays still waiting end by their timeouts.
  pending_.clear();
  if (was == State::Closed || was == State::ClosedForGood) return;
  device_->closing = true;
  auto closing = [device = device_] { device->closeOutput(); };
  if (was == State::Opening) {
    // The output may hang while it opens: the audio thread closes it once it is open, before any
    // other mixer's job runs.
    device_->thread->post(std::move(closing));
  } else {
    device_->thread->runAndWait(std::move(closing), 2s);
  }
}

QString SdlMixer::driverName() const {
  if (state_ != State::Open) return QString();
  return driverName_;
}

std::shared_ptr<StartWait> SdlMixer::releaseChannel(const std::shared_ptr<MixerChannel>& channel) {
  channel->released = true;
  auto done = std::make_shared<StartWait>();
  if (state_ != State::Open && state_ != State::Opening) {
    done->complete();
    return done;
  }
  const bool queued = device_->thread->post([device = device_, channel, done, opening = state_ == State::Opening] {
    if (device->open && channel->number >= 0) {
      Mix_HaltChannel(channel->number);
      Mix_UnregisterAllEffects(channel->number);
      device->freeChannels.push_back(std::exchange(channel->number, -1));
    }
    if (!opening) device->thread->toUi([done] { done->complete(); });
  });
  // An output still opening may hang; nothing of this channel sounds meanwhile, so there is
  // nothing to wait for.
  if (!queued || state_ == State::Opening) done->complete();
  return done;
}

std::shared_ptr<StartWait> SdlMixer::start(std::shared_ptr<MixerChannel> channel, const QString& soundPath) {
  startOpening();
  if (state_ == State::ClosedForGood) throw closedError(soundPath);
  auto wait = std::make_shared<StartWait>();
  const std::uint64_t token = ++nextToken_;
  const bool queued = device_->thread->post(
      [device = device_, channel = std::move(channel), soundPath, wait, weak = weak_from_this(), token] {
        if (device->closing) return;
        std::optional<QString> outcome;
        if (channel->released || wait->isSettled()) {
          outcome = QString();  // disposed, or it gave up waiting for the output
        } else {
          outcome = device->play(*channel, soundPath, weak, token);
        }
        if (!outcome) return;
        device->thread->toUi([weak, token, error = *outcome] {
          if (const auto mixer = weak.lock()) mixer->onPlayResult(token, error);
        });
      });
  if (!queued) throw closedError(soundPath);
  pending_.emplace(token, wait);
  scheduleTimeout(wait, soundPath);
  return wait;
}

void SdlMixer::scheduleTimeout(const std::shared_ptr<StartWait>& wait, const QString& soundPath) {
  clock_().schedule(startTimeout, [wait, weak = weak_from_this(), soundPath] {
    if (wait->isDone()) return;
    if (auto mixer = weak.lock()) mixer->reportLateStart(soundPath);
    wait->complete();
  });
}

void SdlMixer::onPlayResult(std::uint64_t token, const QString& error) {
  const auto it = pending_.find(token);
  if (it == pending_.end()) return;
  const auto wait = it->second;
  pending_.erase(it);
  wait->complete(error.isEmpty() ? nullptr : std::make_exception_ptr(AudioError(error.toStdString())));
}

void SdlMixer::onStarted(std::uint64_t token) { onPlayResult(token, QString()); }

void SdlMixer::reportLateStart(const QString& soundPath) {
  // Once is enough: a dead output would otherwise add a line at every roulette tick.
  if (std::exchange(lateStartReported_, true)) return;
  debug_console::print(QStringLiteral("audio: \"%1\" did not start within %2 ms; going on without it")
                           .arg(soundPath)
                           .arg(startTimeout.count()));
}

QCoro::Task<std::chrono::microseconds> SdlMixer::decode(QString soundPath) {
  if (state_ != State::Open)
    throw AudioError(QStringLiteral("cannot decode \"%1\": no sound output").arg(soundPath).toStdString());
  // Decoded on the audio thread, which makes every SDL call; the answer comes back to this one. A
  // job the ending thread drops answers that the output closed.
  using Length = std::chrono::microseconds;
  std::shared_ptr<QPromise<Length>> decoding(new QPromise<Length>, [soundPath](QPromise<Length>* promise) {
    if (!promise->future().isFinished()) {
      promise->setException(std::make_exception_ptr(closedError(soundPath)));
      promise->finish();
    }
    delete promise;
  });
  QFuture<Length> decoded = decoding->future();
  decoding->start();
  const bool queued = device_->thread->post([device = device_, soundPath, decoding = std::move(decoding)] {
    try {
      decoding->addResult(device->length(soundPath));
    } catch (...) {
      decoding->setException(std::current_exception());
    }
    decoding->finish();
  });
  if (!queued) throw closedError(soundPath);
  co_return co_await decoded;
}

bool SdlMixer::endAll(AudioThread& thread, std::chrono::milliseconds bound) {
  thread.post([] {
    if (Device::owner) Device::owner->closeOutput();
  });
  return thread.end(bound);
}
