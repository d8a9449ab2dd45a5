#pragma once

#include "platform/files/file_existence.h"
#include "platform/system/serial_tag.h"

class AppServices;
class AudioService;
class Clock;
class FileDialog;
class HostSets;
class ImageLoader;
class QThreadPool;

// What the screens, their widgets and their states use of the app's services: the clock, the
// sound output, the image loader, the existence tests, the open-file dialog, the serial workers
// and the host's sets. MyApp hands it to the first screen, and each screen hands it on to the
// screens it opens and to the widgets it makes. It names the services and is as good copied as
// passed on; the services outlive every screen. What a test put in place of a service is what it
// answers.
class AppContext {
 public:
  AppContext(AppServices& services, HostSets& sets) : services_(&services), sets_(&sets) {}

  Clock& clock() const;
  AudioService& audio() const;
  ImageLoader& images() const;
  // The registered dialog, or nullptr when its registration failed.
  FileDialog* fileDialog() const;
  ExistenceTests existence() const;
  // The host's sets: listing, saving, setting a broken store aside, reading in and writing out.
  HostSets& sets() const { return *sets_; }
  // A worker of one thread per Tag type: its jobs run one at a time, in the order handed over.
  template <class Tag>
  QThreadPool& serialPool() const {
    return serialPool(serialTag<Tag>());
  }

 private:
  QThreadPool& serialPool(const void* tag) const;

  AppServices* services_;
  HostSets* sets_;
};
