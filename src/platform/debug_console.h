#pragma once

#include <QString>

#include <functional>

namespace debug_console {

// Writes one diagnostic line: to stderr, and on Windows to the debugger output too.
void print(const QString& line);

// Lets tests see every line exactly; pass an empty function to restore the default.
using Sink = std::function<void(const QString&)>;
void setSink(Sink sink);

}  // namespace debug_console
