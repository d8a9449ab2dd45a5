#include "platform/debug_console.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace debug_console {
namespace {
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace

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
  OutputDebugStringW(reinterpret_cast<LPCWSTR>((line + u'\n').utf16()));
#endif
}

void setSink(Sink s) { sink() = std::move(s); }

}  // namespace debug_console
