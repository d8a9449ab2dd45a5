#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/system/serial_tag.h"

class AppSupportFolder;
class AudioService;
class AudioThread;
class Clock;
class FileDialog;
class FileExistence;
class ImageLoader;
class PreferencesFileAccess;
class QThreadPool;
class SdlAudioService;
class TimerClock;
struct PreferencesStoreState;
struct SoundServices;

// Every process-wide service of the app in one object: the store and its file thread, the image
// loader and its decoder threads, the existence tests, the serial workers, the open-file dialog,
// the clock and the sound output. main makes it right after the application object and destroys
// it before, so no thread outlives it and nothing of it is left for the end of the process, with
// one exception: a thread stuck in a file or a sound server that never answers (see the
// destructor). Screens reach it only through the AppContext they are handed.
// Tests make one per test and put their fakes in place through its setters.
class AppServices {
 public:
  // How the services are made and ended; the defaults are the app's.
  struct Setup {
    // In place of the image loader's own decoder, for a disk that answers as the real one does not.
    std::function<QImage(const QString& filePath, QSize box)> decoder;
    // How long the end waits for the sound output, and for the store's writes.
    std::chrono::milliseconds audioWait{2000};
    // As long as the end of the process waits for the saves asked for (pending_saves::endBound).
    std::chrono::milliseconds storeWait{10000};
  };
  explicit AppServices(Setup setup);
  AppServices() : AppServices(Setup()) {}
  // Ends the services in this order, each after the one before has let go of what it used:
  //  1. the loaders take no more work: queued decodes and existence tests are dropped;
  //  2. the sound output closes and the audio thread ends, both within Setup::audioWait (a hung
  //     sound server), with a console line when the bound is hit;
  //  3. every store write asked for reaches the disk, and the other serial workers finish, within
  //     Setup::storeWait (a hung network home), with a console line when the bound is hit: what
  //     still runs then is left to the end of the process;
  //  4. the decoder and existence threads end, waited for at most exitWait each: a thread stuck
  //     on a hung file is left to the end of the process, which takes it along, so closing the
  //     window never waits on a stuck file;
  //  5. the open-file dialog goes, writing none of Qt's settings;
  //  6. the clock goes, and its pending timers with it.
  ~AppServices();
  AppServices(const AppServices&) = delete;

  AppServices& operator=(const AppServices&) = delete;

  // The services alive now. Asking while none is alive is a programming error: the process ends
  // with a message rather than run on with a service that is gone.
  static AppServices& current();
  static bool exists();

  std::shared_ptr<PreferencesStoreState> store() const { return store_; }
  ImageLoader& imageLoader() { return *imageLoader_; }
  // Existence tests of different callers run side by side on a few threads, so one slow share
  // holds up only the lists that name it.
  QThreadPool& existenceTests() { return *existenceTests_; }
  // A pool of one thread per tag: its jobs run one at a time, in the order handed over.
  QThreadPool& serialPool(const void* tag);
  // The tag of a pool named by a type: one address per type.
  template <class Tag>
  static const void* tagOf() {
    return serialTag<Tag>();
  }

  Clock& clock();
  AudioService& audio();
  SdlAudioService& soundOutput() { return *soundOutput_; }
  // What a sound output takes of these services: the audio thread, shared with the mixers, which
  // may outlive these services and then find it ended; and the clock in use.
  SoundServices soundServices();
  // The registered dialog, or nullptr when registration failed or never ran.
  FileDialog* fileDialog();
  std::shared_ptr<const FileExistence> fileExistence() const;
  std::shared_ptr<AppSupportFolder> appSupportFolder() const { return appSupportFolder_; }
  std::shared_ptr<PreferencesFileAccess> preferencesFileAccess() const { return preferencesFileAccess_; }

  // Start-up registrations of the services that need the platform; each may throw.
  void registerFileDialog();
  void registerAppSupportFolder();
  void registerPreferencesFileAccess();

  // One start-up registration, named for its console line.
  struct Registration {
    QString name;
    std::function<void()> doRegister;
  };
  // Runs each registration by itself; one that throws writes one console line naming the service
  // and the error, and the next one still runs.
  static void registerEach(const std::vector<Registration>& registrations);
  // The platform's open-file dialog, application-support folder and store file access, in that
  // order, as start-up registers them.
  void registerPlatformServices();

  // Another implementation in place of the real one; nullptr restores the real one (for the
  // folder and the file access, whose real ones need registering, nullptr unregisters).
  void setClock(Clock* clock);
  void setAudio(AudioService* audio);
  void setFileDialog(FileDialog* dialog);
  void setFileExistence(std::shared_ptr<const FileExistence> existence);
  void setAppSupportFolder(std::shared_ptr<AppSupportFolder> folder);
  void setPreferencesFileAccess(std::shared_ptr<PreferencesFileAccess> access);

 private:
  const std::chrono::milliseconds audioWait_;
  const std::chrono::milliseconds storeWait_;
  std::unique_ptr<TimerClock> timerClock_;
  Clock* clock_ = nullptr;
  std::shared_ptr<AudioThread> audioThread_;
  std::unique_ptr<SdlAudioService> soundOutput_;
  AudioService* audio_ = nullptr;
  std::shared_ptr<PreferencesStoreState> store_;
  std::map<const void*, std::unique_ptr<QThreadPool>> serialPools_;
  std::unique_ptr<ImageLoader> imageLoader_;
  std::unique_ptr<QThreadPool> existenceTests_;
  std::shared_ptr<const FileExistence> diskExistence_;
  std::shared_ptr<const FileExistence> fileExistence_;
  std::unique_ptr<FileDialog> nativeDialog_;
  FileDialog* fileDialog_ = nullptr;
  std::shared_ptr<AppSupportFolder> appSupportFolder_;
  std::shared_ptr<PreferencesFileAccess> preferencesFileAccess_;
};
