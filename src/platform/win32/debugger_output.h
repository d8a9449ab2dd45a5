#pragma once

#include <string>

namespace win32 {

// Hands a text to the debugger output (OutputDebugStringW), where a debugger attached to the
// process, or a viewer of debug output, shows it. The text ends at its first NUL.
void writeDebuggerOutput(const std::wstring& text);

}  // namespace win32
