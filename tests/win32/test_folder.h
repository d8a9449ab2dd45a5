#pragma once

#include <windows.h>

#include <string>

// A fresh folder under the system's temporary folder, removed with all it holds at the end.
class TestFolder {
 public:
  TestFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp, length) + L"pikarimo_win32_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(++count_);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TestFolder() { removeAll(L"\\\\?\\" + path_); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // A path below this folder, padded with a folder of 'p's to exactly `length` characters.
  std::wstring pathOfLength(std::size_t length, const std::wstring& parents) const {
    const std::wstring start = path_ + L"\\" + parents + L"\\";
    return start + std::wstring(length - start.size(), L'p');
  }

 private:
  // Removes a folder with all it holds, through extended-length paths, which the standard
  // library's remove_all does not keep to here.
  static void removeAll(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          removeAll(path);
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
  }

  static inline int count_ = 0;
  std::wstring path_;
};

inline bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
