#pragma once

#include <QString>

#include <functional>

// Turns the system's requests to end the process into a call on the UI thread, so that the app
// finishes the saves asked for before it ends instead of being cut off: SIGTERM, SIGHUP and
// SIGINT elsewhere; on Windows the session's end (log-off, shutdown) and a console's close.
namespace end_requests {

// `onEnd` gets what asked, for the console. Installed once, for the life of the process.
void install(std::function<void(const QString& why)> onEnd);

// Tells a request waiting on another thread (Windows' console and session ends) that the saves
// are finished, so the process may end now.
void finished();

}  // namespace end_requests
