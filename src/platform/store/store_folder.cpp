/*
 * Works out the store file's path and announces the first answer through a future. filePath asks
 * the lookup without holding the mutex, so known() does not wait for the disk, and it stores the
 * path before finishing the promise.
 */
#include "platform/store/store_folder.h"

#include "platform/store/app_support_folder.h"
#include "platform/store/preferences_store.h"

StoreFolder::StoreFolder(std::shared_ptr<AppSupportFolder> lookup) : lookup_(std::move(lookup)) {
  answer_.start();
  answered_ = answer_.future();
}

StoreFolder::~StoreFolder() {
  if (!hasAnswered_) answer_.finish();
}

std::optional<QString> StoreFolder::filePath() {
  const auto answeredNow = [this] {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (hasAnswered_) return;
    hasAnswered_ = true;
    answer_.finish();
  };
  std::optional<QString> folder;
  try {
    folder = lookup_->path();
  } catch (...) {
    // A failed look is an answer too; waiters are released before the error goes on.
    answeredNow();
    throw;
  }
  std::optional<QString> file;
  if (folder) file = *folder + nativeSeparator() + QString::fromLatin1(PreferencesStore::fileName);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    known_ = file;
  }
  answeredNow();
  return file;
}

std::optional<QString> StoreFolder::known() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return known_;
}
