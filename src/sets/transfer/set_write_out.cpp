/*
 * Copies the photos of a set into a new folder and then writes the set file that names the copies.
 * The free run() puts a Job on a pool thread, where Job::run makes the folder, copies photo by
 * photo and writes the set file last, so that it lists just the photos that were copied. Failures
 * and a cancel are recorded through fail(), and any result but written leads to the removal of
 * what the job made. The counter `done` advances during the work, while outcome_ is complete only
 * once finished_ is set.
 */
#include "sets/transfer/set_write_out.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include "platform/files/file_copy.h"
#include "model/photo_model_json.h"
#include "platform/store/json_text.h"
#include "sets/transfer/set_folder.h"

namespace set_write_out {

namespace {


// Large enough that a 5 MB photo takes a call or two, small enough that a cancel is seen at once.
constexpr qsizetype chunkBytes = 4 * 1024 * 1024;
constexpr int maxNumberedFolders = 999;

}  // namespace

// Members are initialised in the order the class declares them, so total must be declared before
// set_: it counts the photos of the parameter that set_ then takes over by move.
Job::Job(PhotoModel set, QString destination, Pace pace)
    : total(int(set.photoPathList.size())), set_(std::move(set)), destination_(std::move(destination)), pace_(std::move(pace)) {}

void Job::run() {
  buffer_ = QByteArray(chunkBytes, Qt::Uninitialized);
  // Names are given out for all photos up front, index for index with the paths. A missing photo
  // therefore still uses up its name.
  const QStringList names = set_folder::distinctFileNames(set_.photoPathList);
  if (makeFolder()) {
    QStringList written;
    bool ok = true;
    for (int i = 0; ok && i < total; ++i) {
      if (pace_) pace_(i);
      const QString& from = set_.photoPathList[i];
      const QFileInfo info(from);
      if (!info.exists()) {
        outcome_.missing.append(from);
      } else if (!info.isFile()) {
        // Opening a FIFO or a device for reading may block this thread for good.
        outcome_.photo = from;
        fail(Result::photoUnreadable, from + QStringLiteral(": not a regular file"));
        ok = false;
      } else if ((ok = copyPhoto(from, QDir(outcome_.folder).filePath(names[i])))) {
        written.append(names[i]);
        ++outcome_.copied;
      }
      done.store(i + 1);
    }
    if (ok && !cancelled_.load()) ok = writeSetFile(written);
    // A cancel that came after the last copy, even during the writing of the set file, still
    // counts and gets the folder removed.
    if (ok && cancelled_.load()) fail(Result::cancelled, {});
  }
  buffer_ = QByteArray();
  if (outcome_.result != Result::written) removeWhatWasMade();
  outcome_.folder = QDir::toNativeSeparators(outcome_.folder);
  // Must stay the last step: a thread that reads true here with acquire order also sees the
  // finished outcome_.
  finished_.store(true, std::memory_order_release);
}

bool Job::makeFolder() {
  const QFileInfo destination(destination_);
  if (!destination.isDir()) {
    fail(Result::folderNotMade, QStringLiteral("The destination %1 is not a folder that is there.").arg(destination_));
    return false;
  }
  const QDir dir(destination.absoluteFilePath());
  const QString name = set_folder::safeFolderName(set_.title);
  for (int n = 1; n <= maxNumberedFolders; ++n) {
    const QString candidate = set_folder::numberedName(name, n);
    // mkdir makes the folder only when no entry of that name is there: the job owns what it makes.
    if (dir.mkdir(candidate)) {
      outcome_.folder = dir.filePath(candidate);
      return true;
    }
    // The name is free and mkdir still failed, so the cause is not a clash and a higher number
    // would not help.
    if (!QFileInfo::exists(dir.filePath(candidate))) break;
  }
  fail(Result::folderNotMade, QStringLiteral("Could not make a folder for \"%1\" in %2.").arg(name, dir.path()));
  return false;
}

bool Job::copyPhoto(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    outcome_.photo = from;
    fail(Result::photoUnreadable, from + QStringLiteral(": ") + source.errorString());
    return false;
  }
  QFile target(to);
  if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
    fail(Result::destinationWrite, to + QStringLiteral(": ") + target.errorString());
    return false;
  }
  // Noted only after NewOnly has created the file, so the clean-up cannot delete one that was
  // there before.
  made_.append(to);
  for (;;) {
    if (cancelled_.load()) {
      fail(Result::cancelled, {});
      return false;
    }
    const file_copy::Step step = file_copy::copyStep(source, target, buffer_);
    if (step.bytes == 0) break;
    if (step.bytes > 0) continue;
    if (step.sourceFailed) {
      outcome_.photo = from;
      fail(Result::photoUnreadable, from + QStringLiteral(": ") + step.error.text);
    } else {
      failWriting(to, step.error);
    }
    return false;
  }
  // Some systems report a failed write only at closing, so the copy does not count until this
  // succeeds.
  const FileError closing = file_copy::close(target);
  if (closing.failed()) {
    failWriting(to, closing);
    return false;
  }
  return true;
}

bool Job::writeSetFile(const QStringList& names) {
  const QString path = QDir(outcome_.folder).filePath(set_folder::setFileName);
  const std::string text = json_text::encode(photo_model_json::toJson(PhotoModel(set_.title, names)));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
    fail(Result::destinationWrite, path + QStringLiteral(": ") + file.errorString());
    return false;
  }
  made_.append(path);
  FileError error = file_copy::writeAll(file, text.data(), qint64(text.size()));
  // The file is closed even after a failed write, and the write's error takes precedence over the
  // one from closing.
  const FileError closing = file_copy::close(file);
  if (!error.failed()) error = closing;
  if (error.failed()) {
    failWriting(path, error);
    return false;
  }
  return true;
}

void Job::failWriting(const QString& file, const FileError& error) {
  // Told by the system's error code, not by its words, which change with the locale.
  fail(error.cause == FileError::Cause::diskFull ? Result::noSpace : Result::destinationWrite, file + QStringLiteral(": ") + error.text);
}

void Job::fail(Result result, const QString& error) {
  if (outcome_.result != Result::written) return;  // the first failure is the one to tell
  outcome_.result = result;
  outcome_.error = error;
}

// Files go before the folder, because rmdir needs it empty. A file that cannot be removed but is
// already gone is no leftover. If no folder was made, both steps do nothing.
void Job::removeWhatWasMade() {
  for (const QString& path : std::as_const(made_))
    if (!QFile::remove(path) && QFileInfo::exists(path)) outcome_.leftovers = true;
  // rmdir takes only an empty folder: anything another program put there stays.
  if (!outcome_.folder.isEmpty() && !QDir().rmdir(outcome_.folder) && QFileInfo::exists(outcome_.folder))
    outcome_.leftovers = true;
}

// The task holds its own share of the job, which keeps it alive until run() returns even if the
// caller lets go.
void run(QThreadPool& writeOuts, std::shared_ptr<Job> job) {
  writeOuts.start([job = std::move(job)] { job->run(); });
}


}  // namespace set_write_out
