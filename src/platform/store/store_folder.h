#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class AppSupportFolder;

// Where the store file lies. Finding the folder (and making it when missing) touches the disk,
// which a network home or a hung mount can hold for good, so only the store's file thread looks;
// the UI thread reads what it found and can wait for its first answer with a bound.
class StoreFolder {
 public:
  explicit StoreFolder(std::shared_ptr<AppSupportFolder> lookup);
  ~StoreFolder();

  // On the file thread: the store file's full path; nothing when the system has no such folder.
  // May block as long as the disk does; throws AppSupportFolderError. A found path is kept.
  std::optional<QString> filePath();

  // On any thread: the path found so far; never waits.
  std::optional<QString> known() const;
  // Finishes once the first look has ended, whatever it found.
  QFuture<void> answered() const { return answered_; }
  const std::shared_ptr<AppSupportFolder>& lookup() const { return lookup_; }

  // A load gave up waiting for the first answer; true until it comes.
  void gaveUpWaiting() { gaveUp_ = true; }
  bool notAnswering() const { return gaveUp_ && !answered_.isFinished(); }

 private:
  std::shared_ptr<AppSupportFolder> lookup_;
  mutable std::mutex mutex_;
  std::optional<QString> known_;
  QPromise<void> answer_;
  QFuture<void> answered_;
  bool hasAnswered_ = false;
  std::atomic<bool> gaveUp_ = false;
};
