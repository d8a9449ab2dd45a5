#pragma once

#include "support/test_services.h"

namespace bench {

// The app's services for a benchmark's main, made after the application object and ended before
// it, as the app's main does, with the store's platform services registered: the tests' own.
class Services {
 public:
  Services() { startTestServices(); }
  ~Services() { endTestServices(); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Ends the services and makes new ones, as the next start of the app would: the store reads its
  // file again.
  static void restart() { restartAppServices(); }
};

}  // namespace bench
