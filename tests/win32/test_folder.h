#pragma once

#include <windows.h>

#include <filesystem>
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
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(L"\\\\?\\" + path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // A path below this folder, padded with a folder of 'p's to exactly `length` characters.
  std::wstring pathOfLength(std::size_t length, const std::wstring& parents) const {
    const std::wstring start = path_ + L"\\" + parents + L"\\";
    return start + std::wstring(length - start.size(), L'p');
  }

 private:
  static inline int count_ = 0;
  std::wstring path_;
};

inline bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
