#pragma once

#include <QCoro/QCoroTask>

#include <QList>
#include <QStringList>

#include <optional>

#include "model/photo_model.h"
#include "platform/files/file_error.h"

// Loads and saves the whole ordered list of photo sets in the preferences store.
class SharedPreferencesUtil {
 public:
  SharedPreferencesUtil() = delete;

  static constexpr auto photoListKey = "photoListKey";

  // Every stored set as a new object, in stored order; empty when nothing was ever saved. Fails
  // as a whole when any stored set cannot be read.
  static QCoro::Task<QList<PhotoModelPtr>> loadPhotoList();

  // A copy of the stored texts, one JSON text per set; nothing when no set was ever saved.
  static QCoro::Task<std::optional<QStringList>> getPhotoList();

  // Stores the sets as they are at the call in place of the whole stored list. A load started after
  // this call sees the new list, even while the sets are still being turned into their stored texts
  // or the file is still being written. The task ends when the write has ended and delivers why
  // the write failed (no error when the file was written); it fails only when the store itself cannot
  // be made, so start it with runDetached() or catch.
  // `kept` names the change in the store's journal that the list holds, when it holds one.
  static QCoro::Task<FileError> setPhotoList(const QList<PhotoModelPtr>& photoModelList,
                                             std::optional<qint64> kept = std::nullopt);
};
