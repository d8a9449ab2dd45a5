#pragma once

#include <QString>

#include <exception>
#include <optional>

#include "platform/files/file_error.h"

// What the set lists and the editors tell the host when the store file cannot be read or
// written: what happened, where the file is and what to do, in Japanese. The exact technical
// text goes to the console.
namespace store_messages {

inline const QString setAsideLabel = QStringLiteral("壊れたファイルを退避して新しく始める");
inline const QString setAsideFailedTitle = QStringLiteral("壊れたファイルを退避できませんでした。");
inline const QString setAsideDoneTitle = QStringLiteral("壊れたファイルを退避しました。");

// What became of an unreadable store file the host asked to set aside.
struct SetAside {
  QString file;     // the store file, when its place is known
  QString movedTo;  // where it went; empty when it was not moved
  FileError error;  // why it was not moved; no error when it was
};

// Why the stored sets could not be loaded.
enum class LoadProblem {
  Broken,      // the file was read but holds something the app does not write
  Unreadable,  // the file is there but could not be read from the disk
  NoFolder,    // the folder of the file could not be determined
  NotAnswering,  // the folder did not answer (a network home or a mounted folder that hangs)
  Other,       // the store could not be used at all
};
LoadProblem problemOf(const std::exception_ptr& error);
// Only a file that is there can be set aside.
inline bool canSetAside(LoadProblem problem) { return problem == LoadProblem::Broken || problem == LoadProblem::Unreadable; }

// The set list's line when the stored sets could not be loaded.
QString listFailedLine(LoadProblem problem);

// The body of the editors' dialog when the stored sets could not be loaded: nothing was written.
QString loadFailedBody(LoadProblem problem, const std::optional<QString>& file);
// The body when the editor's set is no longer where the store had it: nothing was written.
QString setMovedBody();
// The body of the dialog for a failed write, with the likely cause when the error tells it.
QString writeFailedBody(const FileError& error, const std::optional<QString>& file);
// The body when the unreadable file could not be set aside: everything is as it was.
QString setAsideFailedBody(const SetAside& outcome);
// The body when it was: the new name of the broken file, which stays beside the new store.
QString setAsideDoneBody(const SetAside& outcome);

// A path that wraps after its separators in a dialog, in the system's own separators: a long
// folder name would otherwise run off the dialog.
QString wrappable(const QString& path);

// The cause of a failed write or rename in plain words, as its error code tells it (full disk,
// read-only, no permission, not there); empty when the code says nothing a host could act on.
QString likelyCause(const FileError& error);

}  // namespace store_messages
