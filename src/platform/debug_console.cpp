/*
 * Sends each line to the sink when one is set, otherwise to stderr and, on Windows, to the
 * debugger as well.
 */
#include "platform/debug_console.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include "platform/win32/debugger_output.h"
#endif

namespace debug_console {
namespace {
// Built on first use, so a print during static initialisation finds it ready.
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace

std::u16string debuggerText(const QString& line) { return (line + QLatin1Char('\n')).toStdU16String(); }

void print(const QString& line) {
  if (sink()) {
    sink()(line);
    return;
  }
  const QByteArray utf8 = line.toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
#ifdef Q_OS_WIN
  const std::u16string text = debuggerText(line);
  win32::writeDebuggerOutput(std::wstring(text.begin(), text.end()));
#endif
}

// An empty sink brings back the default output.
void setSink(Sink s) { sink() = std::move(s); }

}  // namespace debug_console
