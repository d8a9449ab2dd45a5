#pragma once

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

#include "model/photo_model.h"
#include "platform/files/file_error.h"

// Writes a set out into a new folder of its own under a destination: a byte-for-byte copy of every
// photo and the set file. Runs on a worker thread; the UI polls its counters and may cancel it.
// Whatever fails or is cancelled, the job removes everything it made and nothing else.
namespace set_write_out {

enum class Result {
  written,
  cancelled,
  folderNotMade,     // no folder could be made in the destination (read-only, gone, no right)
  noSpace,           // the destination's disk is full
  destinationWrite,  // a file in the destination could not be written
  photoUnreadable,   // a photo that is there could not be read
};

struct Outcome {
  Result result = Result::written;
  QString folder;         // the set's folder, native separators; removed again unless written
  int copied = 0;         // photos copied
  QStringList missing;    // photos of the set left out because their files are not there
  QString photo;          // the photo that could not be read
  QString error;          // the system's words for the failure
  bool leftovers = false; // something the job made could not be removed again
};

// Called on the write-out thread before each photo, with its index: a disk's pace, which a test
// sets to hold a photo back as a slow disk would.
using Pace = std::function<void(int index)>;

class Job {
 public:
  Job(PhotoModel set, QString destination, Pace pace = {});

  const int total;               // photos in the set
  std::atomic<int> done{0};      // photos copied or left out so far

  void cancel() { cancelled_.store(true); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Read only once finished() is true.
  const Outcome& outcome() const { return outcome_; }

  // The whole write-out; blocks on the disk. Called once, on the worker thread.
  void run();

 private:
  bool makeFolder();
  bool copyPhoto(const QString& from, const QString& to);
  bool writeSetFile(const QStringList& names);
  void fail(Result result, const QString& error);
  void failWriting(const QString& file, const FileError& error);
  void removeWhatWasMade();

  const PhotoModel set_;
  const QString destination_;
  const Pace pace_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  Outcome outcome_;
  QStringList made_;  // files this job created, to be removed on failure
  QByteArray buffer_;
};

// Names the write-out thread, a worker of one thread of the app's services.
struct WriteOuts;

// Runs `job` on the write-out thread. Drop the job only after cancelling it: the app's services
// wait for the thread before they end.
void run(QThreadPool& writeOuts, std::shared_ptr<Job> job);

}  // namespace set_write_out
