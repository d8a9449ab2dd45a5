#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <optional>

#include "model/photo_model.h"
#include "sets/transfer/set_folder.h"

// Reads a set that was written out: the set file in a chosen folder (or the set file itself), with
// every photo it names checked to be a file inside that folder.
namespace set_read_in {

enum class Refusal {
  none,
  noSetFile,      // the folder holds no set file
  unreadable,     // the set file is there but could not be read
  tooLarge,       // the set file is larger than set_folder::maxSetFileBytes
  malformed,      // not a set file the app writes
  tooManyPhotos,  // more photos than set_folder::maxPhotos
  titleTooLong,   // a title longer than set_folder::maxTitleLength
  outside,        // a name leads out of the folder
  badName,        // a name that is not a plain photo file's name inside the folder
  missingPhoto,   // a named photo is not there
};

struct Outcome {
  Refusal refusal = Refusal::none;
  std::optional<PhotoModel> set;  // full native paths of the photos in the folder; only without a refusal
  QString setFile;                // the set file's path, native separators
  QStringList names;              // the names behind an outside, bad-name or missing refusal, as the file gives them
  QList<set_folder::NameFault> faults;  // for a bad-name refusal: what is wrong with each of `names`
  QString error;                  // the exact technical reason, for the console
};

// Blocks on the disk; call it off the UI thread. Never throws: any failure is a refusal. Every text
// of the outcome is bounded, however large the file: names and titles over the limits are refused,
// and the console's reason quotes at most debug_console::maxQuoted characters of anything.
Outcome read(const QString& folderOrSetFile);
// read() on the folder-reading thread (image_files::FolderReads).
QCoro::Task<Outcome> readAsync(QThreadPool& folderReads, QString folderOrSetFile);

}  // namespace set_read_in
