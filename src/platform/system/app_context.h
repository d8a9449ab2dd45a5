#pragma once

#include <QThreadPool>

#include "platform/files/file_existence.h"
#include "platform/system/app_services.h"

class AudioService;
class Clock;
class FileDialog;
class ImageLoader;

// What the screens, their widgets and their states use of the app's services: the clock, the
// sound output, the image loader, the existence tests, the open-file dialog and the serial
// workers. MyApp hands it to the first screen, and each screen hands it on to the screens it
// opens and to the widgets it makes. It names the services and is as good copied as passed on;
// the services outlive every screen. What a test put in place of a service is what it answers.
class AppContext {
 public:
  explicit AppContext(AppServices& services) : services_(&services) {}

  Clock& clock() const { return services_->clock(); }
  AudioService& audio() const { return services_->audio(); }
  ImageLoader& images() const { return services_->imageLoader(); }
  // The registered dialog, or nullptr when its registration failed.
  FileDialog* fileDialog() const { return services_->fileDialog(); }
  ExistenceTests existence() const { return {services_->fileExistence(), &services_->existenceTests()}; }
  // A worker of one thread per Tag type: its jobs run one at a time, in the order handed over.
  template <class Tag>
  QThreadPool& serialPool() const {
    return services_->serialPool(AppServices::tagOf<Tag>());
  }

 private:
  AppServices* services_;
};
