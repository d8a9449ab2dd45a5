#include <gtest/gtest.h>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "platform/store/app_version_names.h"
#include "platform/win32/app_support.h"

namespace {

std::wstring widened(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

std::wstring environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return std::wstring(value, length);
}

// The running program's path by another call than the one the layer uses.
std::wstring processImagePath() {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(GetCurrentProcess(), 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

std::wstring besideThisProgram(const std::wstring& name) {
  const std::wstring self = win32::executablePath().path.value_or(L"");
  return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

TEST(KnownFolder, RoamingAppDataIsTheUsersExistingAppDataFolder) {
  const win32::KnownFolder folder = win32::roamingAppData();
  EXPECT_EQ(folder.code, static_cast<std::uint32_t>(S_OK));
  ASSERT_TRUE(folder.path);
  EXPECT_EQ(*folder.path, environment(L"APPDATA"));
  const DWORD attributes = GetFileAttributesW(folder.path->c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

TEST(KnownFolder, AnUnknownFolderKeepsTheShellsResultCode) {
  // Windows documents E_INVALIDARG for an id the system does not have, which the lookup reports
  // as an error; Wine answers HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), which the lookup takes as
  // "no folder". Either way the layer must hand on the shell's own code.
  const GUID unknown = {0x6d1b8a2e, 0x5c3f, 0x4e2a, {0x9b, 0x71, 0x0c, 0x3d, 0x2e, 0x1f, 0x4a, 0x58}};
  PWSTR direct = nullptr;
  const HRESULT expected = SHGetKnownFolderPath(unknown, KF_FLAG_DEFAULT, nullptr, &direct);
  CoTaskMemFree(direct);
  ASSERT_TRUE(FAILED(expected));
  const win32::KnownFolder folder = win32::knownFolderPath(unknown);
  EXPECT_EQ(folder.code, static_cast<std::uint32_t>(expected));
  EXPECT_FALSE(folder.path);
}

TEST(ExecutablePath, IsTheWholePathOfTheRunningProgram) {
  const win32::ExecutablePath found = win32::executablePath();
  EXPECT_EQ(found.error, 0u);
  ASSERT_TRUE(found.path);
  EXPECT_EQ(*found.path, processImagePath());
  EXPECT_TRUE(found.path->ends_with(L"\\win32_layer_tests.exe")) << std::string(found.path->begin(), found.path->end());
}

// Run only from a copy in a deep folder (see CMakeLists.txt): the first call into a buffer of
// 260 characters cuts this path off, so the layer must grow its buffer to get it whole.
TEST(ExecutablePath, FromALongPathComesBackWhole) {
  const std::wstring expected = processImagePath();
  ASSERT_GT(expected.size(), 300u) << "this case runs from a copy of the tests in a deep folder";
  const win32::ExecutablePath found = win32::executablePath();
  EXPECT_EQ(found.error, 0u);
  EXPECT_EQ(found.path, expected);
}

TEST(VersionString, ReadsTheCompiledVersionResource) {
  const std::wstring self = win32::executablePath().path.value_or(L"");
  const std::wstring product = besideThisProgram(L"product_version.exe");
  const std::wstring none = besideThisProgram(L"no_version.exe");
  struct Case {
    const char* what;
    std::wstring file;
    std::wstring block;
    const wchar_t* name;
    std::optional<std::wstring> value;
  };
  const Case cases[] = {
      // The resource writes "Pika/rimo Inc.\0": neither that NUL nor the terminating one is kept,
      // and the slash and the final dot are left for the lookup to clean.
      {"company with a slash and a final dot", self, L"040904e4", L"CompanyName", L"Pika/rimo Inc."},
      {"product in Japanese", self, L"040904e4", L"ProductName", L"\u30D4\u30AB\u30EA\u30E2 Roulette"},
      {"the Unicode table's own value", self, L"040904b0", L"CompanyName", L"Unicode Table Company"},
      {"a name the table lacks", self, L"040904e4", L"FileDescription", std::nullopt},
      {"a table the resource lacks", self, L"041104b0", L"CompanyName", std::nullopt},
      // The product's own resource has only the Unicode table, where the lookup looks second.
      {"product resource, preferred table", product, L"040904e4", L"CompanyName", std::nullopt},
      {"product resource, company", product, widened(app_version_names::block), L"CompanyName",
       widened(app_version_names::company)},
      {"product resource, product", product, widened(app_version_names::block), L"ProductName",
       widened(app_version_names::product)},
      {"no version resource", none, L"040904e4", L"CompanyName", std::nullopt},
      {"no version resource, Unicode table", none, L"040904b0", L"ProductName", std::nullopt},
      {"no such file", besideThisProgram(L"missing.exe"), L"040904b0", L"ProductName", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(win32::versionString(c.file, c.block, c.name), c.value) << c.what;
}

}  // namespace
