#pragma once

#include <QString>

#include <functional>
#include <string>

namespace debug_console {

// Writes one diagnostic line: to stderr, and on Windows to the debugger output too.
void print(const QString& line);

// The text a line becomes in the debugger output: UTF-16, ended by a line break, as debug-output
// viewers show each call's text as it is and run one call's text into the next.
std::u16string debuggerText(const QString& line);

// Lets tests see every line exactly; pass an empty function to restore the default.
using Sink = std::function<void(const QString&)>;
void setSink(Sink sink);

}  // namespace debug_console
