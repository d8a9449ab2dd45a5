#pragma once

// The Windows calls behind the application-support folder lookup, in plain C++: wide strings in,
// optional results out, and the system's own result codes kept so that error texts can name them.

#include <cstdint>
#include <optional>
#include <string>

struct _GUID;

namespace win32 {

struct KnownFolder {
  std::uint32_t code = 0;           // the HRESULT of the shell's answer
  std::optional<std::wstring> path;  // set only when the shell gave a folder
};

// A known folder of the current user, asked for with the default flags.
KnownFolder knownFolderPath(const _GUID& folderId);
// The user's roaming application-data folder (FOLDERID_RoamingAppData).
KnownFolder roamingAppData();

struct ExecutablePath {
  std::uint32_t error = 0;  // GetLastError() when there is no path
  std::optional<std::wstring> path;
};

// The full path of the running executable, however long it is.
ExecutablePath executablePath();

// One text of a file's version information, from the string table `block` (language followed by
// code page, e.g. L"040904e4"); nothing when the file has no such text.
std::optional<std::wstring> versionString(const std::wstring& file, const std::wstring& block,
                                          const std::wstring& name);

// Creates `folder` with every missing folder above it. Gives 0 when the folder is there
// afterwards, else the system's error code (ERROR_ALREADY_EXISTS when a file is in the way).
std::uint32_t createFolder(const std::wstring& folder);

// The extended-length form ("\\?\C:\...", "\\?\UNC\server\share\...") of an absolute path,
// which lifts the classic 260-character limit; other paths come back with backslashes only.
std::wstring extendedLengthPath(std::wstring path);

}  // namespace win32
