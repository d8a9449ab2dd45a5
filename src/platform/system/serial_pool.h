#pragma once

#include <QThreadPool>

#include "platform/system/app_services.h"

// A pool of one thread: its jobs run one at a time, in the order they were handed over, and the
// app's services drain it before they end, so no job outlives what it uses. Each Tag type names a
// pool of its own.
template <class Tag>
QThreadPool& serialPool() {
  static const char tag = 0;  // one address per Tag type
  return AppServices::current().serialPool(&tag);
}
