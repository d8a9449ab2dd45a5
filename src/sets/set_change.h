#pragma once

#include <QList>

#include "model/photo_model.h"

// A change the host confirms to the stored sets: a new set at the end, an edited one in its place,
// or one deleted. The change made now and the same change kept in the journal and applied at the
// next start follow these same rules.
struct SetChange {
  enum class Kind { add, replace, remove };

  Kind kind = Kind::add;
  int index = -1;  // the stored set that is replaced or removed
  PhotoModel set;  // the new or edited set
  // The unreadable store was set aside and started anew, so the set may no longer be stored: an
  // edit then adds it at the end, and a deletion has nothing to delete.
  bool storeStartedAnew = false;

  static SetChange add(PhotoModel set) { return {Kind::add, -1, std::move(set), false}; }
  static SetChange replace(int index, PhotoModel set, bool startedAnew) {
    return {Kind::replace, index, std::move(set), startedAnew};
  }
  static SetChange remove(int index, bool startedAnew) { return {Kind::remove, index, {}, startedAnew}; }

  // The stored list with the change made. Throws std::out_of_range when the set it names is no
  // longer stored.
  QList<PhotoModelPtr> applyTo(QList<PhotoModelPtr> stored) const;
};
