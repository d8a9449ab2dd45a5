#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/win32/app_support.h"
#include "test_folder.h"

namespace {

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(ExtendedLengthPath, PrefixesAbsolutePathsOnly) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"C:\\Users\\a\\AppData", L"\\\\?\\C:\\Users\\a\\AppData"},
      {L"c:/Users/a", L"\\\\?\\c:\\Users\\a"},
      {L"\\\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a"},
      {L"\\\\?\\C:\\already", L"\\\\?\\C:\\already"},
      {L"relative\\folder", L"relative\\folder"},
      {L"C:drive-relative", L"C:drive-relative"},
  };
  for (const auto& [path, extended] : cases) EXPECT_EQ(win32::extendedLengthPath(path), extended) << narrow(path);
}

TEST(CreateFolder, MakesEveryMissingParent) {
  TestFolder temp;
  const std::wstring folder = temp.path() + L"\\Roaming\\Pika_rimo Inc\\Roulette";
  EXPECT_EQ(win32::createFolder(folder), 0u);
  EXPECT_TRUE(isFolder(folder));
  // A folder that is already there is no failure, with or without a final backslash.
  EXPECT_EQ(win32::createFolder(folder), 0u);
  EXPECT_EQ(win32::createFolder(folder + L"\\"), 0u);
}

TEST(CreateFolder, AFileInTheWayKeepsTheSystemsErrorCode) {
  TestFolder temp;
  const std::wstring file = temp.path() + L"\\Roulette";
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
  EXPECT_EQ(win32::createFolder(file), static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(win32::createFolder(file + L"\\below"), static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(isFolder(file));
}

TEST(CreateFolder, MakesFoldersUpToAndOver260Characters) {
  // CreateDirectoryW refuses plain paths over 248 characters on Windows, so folders of 249 to 260
  // characters, which the lookup does create, need the extended-length form; Wine has no such
  // limit and would pass this case without it. Over 260 characters the lookup creates nothing,
  // but the layer still can.
  for (const std::size_t length : {std::size_t(200), std::size_t(255), std::size_t(260), std::size_t(300)}) {
    TestFolder temp;
    const std::wstring folder = temp.pathOfLength(length, L"missing\\parents");
    ASSERT_EQ(folder.size(), length);
    EXPECT_EQ(win32::createFolder(folder), 0u) << length;
    EXPECT_TRUE(isFolder(folder)) << length;
  }
}

}  // namespace
