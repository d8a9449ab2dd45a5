// Requests to end the process on Windows: the session's end (log-off, shutdown), which ends the
// process once the window has answered WM_ENDSESSION, and a console's close, which ends it once
// the console handler returns.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/store/pending_saves.h"
#include "platform/system/end_requests.h"

namespace end_requests {

namespace {

std::function<void(const QString&)> endCallback;
std::mutex mutex;
std::condition_variable changed;
bool saved = false;

// The process ends when WM_ENDSESSION's handling returns: the saves finish before it does.
class SessionEnd final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_ENDSESSION && msg->wParam && !ending_) {
      ending_ = true;
      endCallback(QStringLiteral("the session ends"));
      pending_saves::finish();
    }
    return false;
  }

 private:
  bool ending_ = false;
};

// Runs on a thread of the system's: the UI thread is asked to end, and this one waits for it.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT && event != CTRL_C_EVENT &&
      event != CTRL_BREAK_EVENT)
    return FALSE;
  const QString why = event == CTRL_CLOSE_EVENT ? QStringLiteral("the console closes") : QStringLiteral("console event %1").arg(event);
  QMetaObject::invokeMethod(QCoreApplication::instance(), [why] { endCallback(why); }, Qt::QueuedConnection);
  std::unique_lock lock(mutex);
  changed.wait_for(lock, pending_saves::endBound + std::chrono::seconds(1), [] { return saved; });
  return TRUE;
}

}  // namespace

void install(std::function<void(const QString& why)> onEnd) {
  if (endCallback) return;
  endCallback = std::move(onEnd);
  QCoreApplication::instance()->installNativeEventFilter(new SessionEnd);
  ::SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
}

void finished() {
  {
    std::lock_guard lock(mutex);
    saved = true;
  }
  changed.notify_all();
}

}  // namespace end_requests
