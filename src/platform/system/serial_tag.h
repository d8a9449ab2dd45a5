#pragma once

// The tag of a serial worker named by a type: one address per type.
template <class Tag>
const void* serialTag() {
  static const char tag = 0;
  return &tag;
}
