/*
 * Launches the test program a second time as a debuggee and checks that the debugger side receives
 * its two writes, in order and with nothing extra. The parent handles one debug event at a time,
 * copies each output string from the stopped child's memory, then resumes the child, until the
 * exit event ends the loop. One runtime probe decides both which wait function receives the events
 * and which form of the text is expected, so those two uses must stay in step.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "debugger_child.h"
#include "platform/win32/app_support.h"

namespace {

// The string's address is valid only in the child, so this must run before the event is continued.
// The reported length can include the terminator, so the text is cut at the first NUL: "ab"
// reported as 3 characters comes back as 2.
std::wstring readDebuggeeText(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  if (info.fUnicode) {
    std::wstring text(info.nDebugStringLength, L'\0');
    ReadProcessMemory(process, info.lpDebugStringData, text.data(), text.size() * sizeof(wchar_t), nullptr);
    return text.substr(0, text.find(L'\0'));
  }
  std::string bytes(info.nDebugStringLength, '\0');
  ReadProcessMemory(process, info.lpDebugStringData, bytes.data(), bytes.size(), nullptr);
  bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
  return text;
}

using WaitForDebugEventFunction = BOOL(WINAPI*)(LPDEBUG_EVENT, DWORD);

// The Ex form of the wait (Windows 10 and later) receives OutputDebugStringW's text as it was
// written; the plain form receives it converted to the ANSI code page. Wine 8 lacks the Ex form.
WaitForDebugEventFunction unicodeWait() {
  // Looking the export up at run time lets the program load where kernel32 lacks it; the result is
  // then null and callers fall back.
  return reinterpret_cast<WaitForDebugEventFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "WaitForDebugEventEx")));
}

BOOL waitForDebugEvent(LPDEBUG_EVENT event, DWORD milliseconds) {
  static const WaitForDebugEventFunction unicode = unicodeWait();
  return unicode ? unicode(event, milliseconds) : WaitForDebugEvent(event, milliseconds);
}

// What a debugger receives of `text`: the text itself, or its ANSI code-page form where only
// the plain wait is there.
std::wstring asReceived(const std::wstring& text) {
  if (unicodeWait()) return text;
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  std::wstring received(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, received.data(), length);
  return received;
}

// Starts this program as a child under our own debugging and collects every text the child
// hands to the debugger output until it ends.
std::vector<std::wstring> debuggerOutputOfChild() {
  const std::wstring self = win32::executablePath().path.value_or(L"");
  // The quotes keep a path with spaces as one argument, so the child sees argc == 2 and takes the
  // writing branch. CreateProcessW may write to this buffer, so it can't be const.
  std::wstring commandLine = L"\"" + self + L"\" " + debugger_child::flag;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                      nullptr, &startup, &child)) {
    ADD_FAILURE() << "could not start the child: " << GetLastError();
    return {};
  }
  std::vector<std::wstring> texts;
  for (bool running = true; running;) {
    DEBUG_EVENT event{};
    // The 30 seconds apply to each event, not to the child's whole run.
    if (!waitForDebugEvent(&event, 30000)) {
      ADD_FAILURE() << "the child sent no debug event";
      TerminateProcess(child.hProcess, 1);
      break;
    }
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        // The debugger owns the file handle delivered with this event and must close it.
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT:
        texts.push_back(readDebuggeeText(child.hProcess, event.u.DebugString));
        break;
      case EXCEPTION_DEBUG_EVENT:
        // A debugged process raises a breakpoint while starting, which is swallowed; other
        // exceptions go back to the child's own handlers.
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        running = false;
        break;
      default:
        break;
    }
    // The exit event is continued too, since the child can't finish ending until then and the wait
    // below depends on it.
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  WaitForSingleObject(child.hProcess, 30000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return texts;
}

TEST(DebuggerOutput, AnAttachedDebuggerReceivesEachTextWhole) {
  const std::wstring received = asReceived(debugger_child::text);
  EXPECT_EQ(debuggerOutputOfChild(), (std::vector<std::wstring>{received, received}));
}

}  // namespace
