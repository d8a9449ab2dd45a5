#include "platform/system/app_services.h"

#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "platform/audio/audio_thread.h"
#include "platform/audio/sdl_audio.h"
#include "platform/audio/sdl_mixer.h"
#include "platform/files/file_existence.h"
#include "platform/images/image_loader.h"
#include "platform/store/app_support_folder.h"
#include "platform/store/preferences_file_access.h"
#include "platform/store/preferences_store.h"
#include "platform/system/clock.h"
#include "platform/system/debug_console.h"
#include "platform/system/file_dialog.h"

namespace {

AppServices* alive = nullptr;

constexpr int existenceThreads = 4;

// What a thread stuck on a hung file still uses is never freed: the thread may return from the
// file at any time. It stays listed here, reachable, until the process ends and takes it along.
std::vector<std::shared_ptr<void>>& leftToTheProcessEnd() {
  static auto* const left = new std::vector<std::shared_ptr<void>>;
  return *left;
}

template <typename T>
void leaveToTheProcessEnd(std::unique_ptr<T> object) {
  leftToTheProcessEnd().push_back(std::shared_ptr<T>(std::move(object)));
}

template <typename T>
void leaveToTheProcessEnd(std::shared_ptr<T> object) {
  leftToTheProcessEnd().push_back(std::move(object));
}

// Waits for every pool at most until `deadline`; false when one still runs then.
template <typename Pools>
bool waitUntil(const Pools& pools, std::chrono::steady_clock::time_point deadline) {
  for (QThreadPool* pool : pools) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!pool->waitForDone(int(std::max<qint64>(0, left.count())))) return false;
  }
  return true;
}

}  // namespace

AppServices::AppServices(Setup setup)
    : audioWait_(setup.audioWait),
      storeWait_(setup.storeWait),
      timerClock_(std::make_unique<TimerClock>()),
      audioThread_(std::make_shared<AudioThread>()),
      soundOutput_(std::make_unique<SdlAudioService>(soundServices())),
      store_(std::make_shared<PreferencesStoreState>()),
      existenceTests_(std::make_unique<QThreadPool>()),
      diskExistence_(makeDiskFileExistence()) {
  if (alive) qFatal("The app's services were made twice; one object serves the whole process.");
  alive = this;
  imageLoader_ = std::make_unique<ImageLoader>(std::move(setup.decoder));
  existenceTests_->setMaxThreadCount(existenceThreads);
}

AppServices::~AppServices() {
  using namespace std::chrono_literals;
  // 1. Work not yet started is dropped; nobody is left to show its result.
  imageLoader_->stopTakingWork();
  existenceTests_->clear();

  // 2. The mixer closes on the audio thread, then the thread ends, the two within one bound.
  const auto audioDeadline = std::chrono::steady_clock::now() + audioWait_;
  soundOutput_.reset();
  const auto audioLeft = std::chrono::duration_cast<std::chrono::milliseconds>(audioDeadline - std::chrono::steady_clock::now());
  if (!SdlMixer::endAll(*audioThread_, std::max(audioLeft, 0ms)))
    debug_console::print(QStringLiteral("The sound output did not close within %1 ms; the app ends without it.")
                             .arg(audioWait_.count()));

  // 3. A save handed over just before the window closed still reaches the disk, unless the disk
  // does not answer: then the writes and workers still running are left to the end of the process.
  std::vector<QThreadPool*> workers{&store_->journalThread, &store_->fileThread};
  for (auto& [tag, pool] : serialPools_) workers.push_back(pool.get());
  if (waitUntil(workers, std::chrono::steady_clock::now() + storeWait_)) {
    serialPools_.clear();
  } else {
    debug_console::print(QStringLiteral("The store's writes did not end within %1 ms; the app ends without waiting for them.")
                             .arg(storeWait_.count()));
    for (auto& [tag, pool] : serialPools_) leaveToTheProcessEnd(std::move(pool));
    serialPools_.clear();
    leaveToTheProcessEnd(store_);
  }
  store_.reset();  // callers still holding the store's state keep it; its thread has ended

  // 4. Opening a FIFO, or a file on a hung network share, blocks its thread for good. Such a
  // thread, and what it works on, is left to the end of the process rather than hold it up.
  if (imageLoader_->end(ImageLoader::exitWait)) {
    imageLoader_.reset();
  } else {
    leaveToTheProcessEnd(std::move(imageLoader_));
  }
  if (existenceTests_->waitForDone(int(ImageLoader::exitWait.count()))) {
    existenceTests_.reset();
  } else {
    leaveToTheProcessEnd(std::move(existenceTests_));
  }

  // 5. and 6.
  nativeDialog_.reset();
  timerClock_.reset();
  alive = nullptr;
}

AppServices& AppServices::current() {
  if (!alive) qFatal("The app's services were asked for while none are alive.");
  return *alive;
}

bool AppServices::exists() { return alive != nullptr; }

QThreadPool& AppServices::serialPool(const void* tag) {
  std::unique_ptr<QThreadPool>& pool = serialPools_[tag];
  if (!pool) {
    pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
  }
  return *pool;
}

SoundServices AppServices::soundServices() {
  return {audioThread_, [this]() -> Clock& { return clock(); }};
}

Clock& AppServices::clock() { return clock_ ? *clock_ : *timerClock_; }

AudioService& AppServices::audio() { return audio_ ? *audio_ : *soundOutput_; }

FileDialog* AppServices::fileDialog() { return fileDialog_ ? fileDialog_ : nativeDialog_.get(); }

std::shared_ptr<const FileExistence> AppServices::fileExistence() const {
  return fileExistence_ ? fileExistence_ : diskExistence_;
}

void AppServices::registerFileDialog() { nativeDialog_ = makeNativeFileDialog(); }

void AppServices::registerAppSupportFolder() {
  appSupportFolder_ = std::make_shared<AppSupportFolder>(makePlatformAppSupportSystem());
}

void AppServices::registerPreferencesFileAccess() {
  preferencesFileAccess_ = std::make_shared<DiskPreferencesFileAccess>();
}

void AppServices::registerEach(const std::vector<Registration>& registrations) {
  for (const Registration& r : registrations) {
    try {
      r.doRegister();
    } catch (const std::exception& e) {
      debug_console::print(QStringLiteral("Failed to register %1: %2").arg(r.name, QString::fromUtf8(e.what())));
    } catch (...) {
      debug_console::print(QStringLiteral("Failed to register %1: unknown error").arg(r.name));
    }
  }
}

void AppServices::registerPlatformServices() {
  registerEach({
      {QStringLiteral("open-file dialog"), [this] { registerFileDialog(); }},
      {QStringLiteral("application-support folder"), [this] { registerAppSupportFolder(); }},
      {QStringLiteral("preferences store"), [this] { registerPreferencesFileAccess(); }},
  });
}

void AppServices::setClock(Clock* clock) { clock_ = clock; }
void AppServices::setAudio(AudioService* audio) { audio_ = audio; }
void AppServices::setFileDialog(FileDialog* dialog) { fileDialog_ = dialog; }
void AppServices::setFileExistence(std::shared_ptr<const FileExistence> existence) {
  fileExistence_ = std::move(existence);
}
void AppServices::setAppSupportFolder(std::shared_ptr<AppSupportFolder> folder) {
  appSupportFolder_ = std::move(folder);
}
void AppServices::setPreferencesFileAccess(std::shared_ptr<PreferencesFileAccess> access) {
  preferencesFileAccess_ = std::move(access);
}

