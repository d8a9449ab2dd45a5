#include "platform/system/debug_console.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include "platform/win32/debugger_output.h"
#endif

namespace debug_console {
namespace {
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace

std::u16string debuggerText(const QString& line) { return (line + QLatin1Char('\n')).toStdU16String(); }

QString quoted(const QString& text, int max) {
  if (text.size() <= max) return text;
  qsizetype head = max / 2;
  qsizetype tail = max - head;
  // No half of a surrogate pair on either side of the cut.
  if (text[head - 1].isHighSurrogate()) --head;
  if (text[text.size() - tail].isLowSurrogate()) --tail;
  return text.left(head) + QStringLiteral("…(%1 characters left out)…").arg(text.size() - head - tail) + text.right(tail);
}

void print(const QString& line) { printAll({line}); }

void printAll(const QStringList& lines) {
  if (sink()) {
    for (const QString& line : lines) sink()(line);
    return;
  }
  QByteArray utf8;
  for (const QString& line : lines) {
    utf8 += line.toUtf8();
    utf8 += '\n';
  }
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stderr);
  std::fflush(stderr);
#ifdef Q_OS_WIN
  // The debugger output keeps a call per line, as viewers show each call's text as a line.
  for (const QString& line : lines) {
    const std::u16string text = debuggerText(line);
    win32::writeDebuggerOutput(std::wstring(text.begin(), text.end()));
  }
#endif
}

void setSink(Sink s) { sink() = std::move(s); }

}  // namespace debug_console
