#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace debug_console {

// Writes one diagnostic line: to stderr, and on Windows to the debugger output too.
void print(const QString& line);

// Writes several lines in order, exactly as `print` would one after another, but with one write to
// stderr for them all: a check of a thousand photos writes a thousand lines, and a write each cost
// the host a few milliseconds before the slide show could open.
void printAll(const QStringList& lines);

// A text from outside the app (a name in a file, a parser's complaint about it) as a line may quote
// it: whole when it is short, else its first and last characters around how many were left out, so
// a crafted file cannot write megabytes to the console.
inline constexpr int maxQuoted = 200;
QString quoted(const QString& text, int max = maxQuoted);

// The text a line becomes in the debugger output: UTF-16, ended by a line break, as debug-output
// viewers show each call's text as it is and run one call's text into the next.
std::u16string debuggerText(const QString& line);

// Lets tests see every line exactly; pass an empty function to restore the default.
using Sink = std::function<void(const QString&)>;
void setSink(Sink sink);

}  // namespace debug_console
