/*
 * Works out the stored list after one confirmed change, on a list passed by value, so the caller's
 * own list keeps its entries.
 */
#include "sets/set_change.h"

#include <QString>

#include <stdexcept>

QList<PhotoModelPtr> SetChange::applyTo(QList<PhotoModelPtr> stored) const {
  const bool there = index >= 0 && index < stored.size();
  if (kind == Kind::add || (kind == Kind::replace && !there && storeStartedAnew)) {
    stored.append(std::make_shared<PhotoModel>(set));
    return stored;
  }
  if (kind == Kind::remove && !there && storeStartedAnew) return stored;
  // With 3 stored sets, index 3 throws here unless storeStartedAnew settled it above.
  if (!there)
    throw std::out_of_range(
        QStringLiteral("The set is no longer at position %1 of the %2 stored sets.").arg(index).arg(stored.size()).toStdString());
  if (kind == Kind::replace) stored[index] = std::make_shared<PhotoModel>(set);
  else stored.removeAt(index);
  return stored;
}
