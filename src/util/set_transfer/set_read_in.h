#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <optional>

#include "model/photo_model.h"

// Reads a set that was written out: the set file in a chosen folder (or the set file itself), with
// every photo it names checked to be a file inside that folder.
namespace set_read_in {

enum class Refusal {
  none,
  noSetFile,     // the folder holds no set file
  unreadable,    // the set file is there but could not be read
  malformed,     // not a set file the app writes
  outside,       // a name leads out of the folder
  missingPhoto,  // a named photo is not there
};

struct Outcome {
  Refusal refusal = Refusal::none;
  std::optional<PhotoModel> set;  // full native paths of the photos in the folder; only without a refusal
  QString setFile;                // the set file's path, native separators
  QStringList names;              // the names behind an outside or missing refusal, as the file gives them
  QString error;                  // the exact technical reason, for the console
};

// Blocks on the disk; call it off the UI thread.
Outcome read(const QString& folderOrSetFile);
// read() on the folder-reading thread (image_files::FolderReads).
QCoro::Task<Outcome> readAsync(QThreadPool& folderReads, QString folderOrSetFile);

}  // namespace set_read_in
