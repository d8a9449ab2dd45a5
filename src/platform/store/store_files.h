#pragma once

#include <QString>

#include <memory>

#include "platform/files/file_error.h"

class PreferencesTempFile;

// The system calls behind the store's own files, one file per platform.
namespace store_files {

// A new temporary file at exactly `tempPath`, created only if nothing, not even a symbolic link,
// has that name; its bytes go straight to the file system, and its commit renames it over
// `storeFile`, which keeps its permissions.
std::unique_ptr<PreferencesTempFile> makeTempFile(const QString& storeFile, const QString& tempPath);

// Gives `from` the name `to`, which must be free: the name is first created as a new empty file,
// so a symbolic link or a file put there fails with Cause::alreadyExists, and then the rename
// replaces that empty file. Nothing is ever copied, so nothing is written through a link.
FileError moveToFreeName(const QString& from, const QString& to);

}  // namespace store_files
