#include "platform/win32/app_support.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace win32 {
namespace {

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes one folder; a folder already there counts as made.
DWORD makeOne(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && isFolder(path)) return ERROR_SUCCESS;
  return error;
}

DWORD makeWithParents(const std::wstring& path) {
  const DWORD error = makeOne(path);
  if (error != ERROR_PATH_NOT_FOUND) return error;
  const std::size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos || slash == 0) return error;
  const DWORD parentError = makeWithParents(path.substr(0, slash));
  if (parentError != ERROR_SUCCESS) return parentError;
  return makeOne(path);
}

}  // namespace

KnownFolder knownFolderPath(const _GUID& folderId) {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(folderId, KF_FLAG_DEFAULT, nullptr, &path);
  KnownFolder folder;
  folder.code = static_cast<std::uint32_t>(result);
  if (SUCCEEDED(result) && path) folder.path = std::wstring(path);
  // The shell may hand out a buffer even when the call fails; freeing null is harmless.
  CoTaskMemFree(path);
  return folder;
}

KnownFolder roamingAppData() { return knownFolderPath(FOLDERID_RoamingAppData); }

ExecutablePath executablePath() {
  // A path longer than the classic limit comes back cut off to the buffer's size, so the buffer
  // grows until the whole path fits (the system's own limit is 32767 characters).
  std::vector<wchar_t> buffer(MAX_PATH);
  while (buffer.size() <= 65536) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return {GetLastError(), std::nullopt};
    if (length < size) return {ERROR_SUCCESS, std::wstring(buffer.data(), length)};
    buffer.resize(buffer.size() * 2);
  }
  return {ERROR_INSUFFICIENT_BUFFER, std::nullopt};
}

std::optional<std::wstring> versionString(const std::wstring& file, const std::wstring& block,
                                          const std::wstring& name) {
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &unused);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> info(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data())) return std::nullopt;

  const std::wstring query = L"\\StringFileInfo\\" + block + L"\\" + name;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || !value) return std::nullopt;
  // The reported length counts the terminating NUL, and a resource may hold further NULs of its
  // own ("Name\0"); none of them may end up in a folder name.
  const auto* text = static_cast<const wchar_t*>(value);
  UINT end = 0;
  while (end < length && text[end] != L'\0') ++end;
  return std::wstring(text, end);
}

std::uint32_t createFolder(const std::wstring& folder) {
  // CreateDirectoryW's plain limit is 248 characters, below the 260 the lookup may ask for.
  std::wstring path = extendedLengthPath(folder);
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  return makeWithParents(path);
}

std::wstring extendedLengthPath(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
                     ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
  return drive ? L"\\\\?\\" + path : path;
}

}  // namespace win32
