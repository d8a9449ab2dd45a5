#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/store/preferences_file_access.h"

// The real disk behind gates: a closed gate holds every read or write on the store's worker thread
// until the test opens it, which makes a slow disk without any real waiting.
class GatedFileAccess final : public PreferencesFileAccess {
 public:
  class Gate {
   public:
    void close() {
      std::lock_guard lock(mutex_);
      open_ = false;
    }
    void open() {
      {
        std::lock_guard lock(mutex_);
        open_ = true;
      }
      changed_.notify_all();
    }
    void pass() {
      std::unique_lock lock(mutex_);
      if (open_) return;
      ++held_;
      changed_.wait(lock, [this] { return open_; });
      --held_;
    }
    // How many reads or writes the closed gate holds now: a test waits for one to have come
    // before it goes on, rather than sleep and hope it has.
    int held() const { return held_; }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    std::atomic<int> held_ = 0;
  };

  Read read(const QString& path) override {
    ++reads;
    readGate.pass();
    return disk_.read(path);
  }
  FileError write(const QString& path, const QByteArray& bytes) override {
    writeGate.pass();
    {
      std::lock_guard lock(failMutex_);
      if (writeFailure.failed()) return writeFailure;
    }
    return disk_.write(path, bytes);
  }
  FileError rename(const QString& from, const QString& to) override {
    {
      std::lock_guard lock(failMutex_);
      if (renameFailure.failed()) return renameFailure;
    }
    return disk_.rename(from, to);
  }

  // Set before the store's thread uses them: the system's error for a write or rename that fails.
  void failWrites(const FileError& error) {
    std::lock_guard lock(failMutex_);
    writeFailure = error;
  }
  void failRenames(const FileError& error) {
    std::lock_guard lock(failMutex_);
    renameFailure = error;
  }

  Gate readGate;
  Gate writeGate;
  std::atomic<int> reads = 0;

 private:
  std::mutex failMutex_;
  FileError writeFailure;
  FileError renameFailure;
  DiskPreferencesFileAccess disk_;
};
