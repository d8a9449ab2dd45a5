#pragma once

#include <memory>

#include "platform/system/app_services.h"

namespace bench {

// The app's services for a benchmark's main, made after the application object and ended before
// it, as the app's main does, with the store's platform services registered.
class Services {
 public:
  Services() { start(); }
  ~Services() { alive().reset(); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Ends the services and makes new ones, as the next start of the app would: the store reads its
  // file again.
  static void restart() {
    alive().reset();
    start();
  }

 private:
  static std::unique_ptr<AppServices>& alive() {
    static std::unique_ptr<AppServices> services;
    return services;
  }
  static void start() {
    alive() = std::make_unique<AppServices>();
    alive()->registerAppSupportFolder();
    alive()->registerPreferencesFileAccess();
  }
};

}  // namespace bench
