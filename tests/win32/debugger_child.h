#pragma once

#include <string>

#include "platform/win32/debugger_output.h"

// The child the debugger-output case starts under its own debugging: it writes `text` twice.
namespace debugger_child {

inline constexpr const wchar_t* flag = L"--write-debugger-output";
inline const std::wstring text = L"\u30D4\u30AB\u30EA\u30E2 loadPhotoList \"C:\\photos\\a.jpg\"\n";

inline int run() {
  win32::writeDebuggerOutput(text);
  win32::writeDebuggerOutput(text);
  return 0;
}

}  // namespace debugger_child
