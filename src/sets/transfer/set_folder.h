#pragma once

#include <QString>
#include <QStringList>

// The folder a set is carried in: its photos and one set file that names them relative to it.
namespace set_folder {

inline const QString setFileName = QStringLiteral("セット.pikarimo.json");
// Set files larger than this are refused unread: a set of ten thousand photos takes well under 1 MB.
inline constexpr qint64 maxSetFileBytes = 16 * 1024 * 1024;
// Bounds on what a set file may hold, checked before anything of it is shown: an evening of ten
// thousand photos at five seconds each lasts fourteen hours; no path on any disk is longer than
// 4,096 characters; and no person types a title of a thousand.
inline constexpr int maxPhotos = 10000;
inline constexpr int maxNameLength = 4096;
inline constexpr int maxTitleLength = 1000;
// A title longer than this is cut for the folder's name, so the folder's path stays short on any disk.
inline constexpr int maxFolderNameLength = 60;

// A folder name from a set's title that Windows accepts: no reserved characters or device names,
// no trailing dot or space, not empty.
QString safeFolderName(const QString& title);
// "name" for the first try, then "name-2", "name-3", ... before the extension.
QString numberedName(const QString& name, int n);
// A file name for each path, its own where it is free, numbered where an earlier path took it.
// Names are compared as Windows compares them, without letter case.
QStringList distinctFileNames(const QStringList& paths);
// What is wrong with a photo's name from a set file. The app writes plain names of photo files
// inside the folder; anything else is refused.
enum class NameFault {
  none,
  leadsOut,   // an absolute path, a drive, or ".." parts that climb above the folder
  notPlain,   // stays inside but is no plain name: empty, or with "." or ".." or empty parts
  tooLong,    // longer than maxNameLength
  notAPhoto,  // not the name of a photo file the app shows (the set file itself, a text file, ...)
};
NameFault faultOf(const QString& name);
// The fault in plain words, for the console.
QString describe(NameFault fault);

}  // namespace set_folder
