/*
 * Passes the text to Windows as a NUL-terminated wide string.
 */
#include "platform/win32/debugger_output.h"

#include <windows.h>

namespace win32 {

void writeDebuggerOutput(const std::wstring& text) { OutputDebugStringW(text.c_str()); }

}  // namespace win32
