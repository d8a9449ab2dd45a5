// Requests to end the process on systems other than Windows: the signals a session, a terminal
// or a service manager sends.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/system/end_requests.h"

namespace end_requests {

namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe calls here: the number goes through the pipe to the UI thread.
void onSignal(int number) {
  const int saved = errno;
  const char byte = char(number);
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

QString nameOf(int number) {
  switch (number) {
    case SIGTERM:
      return QStringLiteral("SIGTERM");
    case SIGHUP:
      return QStringLiteral("SIGHUP");
    case SIGINT:
      return QStringLiteral("SIGINT");
    default:
      return QStringLiteral("signal %1").arg(number);
  }
}

}  // namespace

void install(std::function<void(const QString& why)> onEnd) {
  if (signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onEnd = std::move(onEnd)] {
    char byte = 0;
    if (::read(signalPipe[0], &byte, 1) == 1) onEnd(nameOf(int(byte)));
  });
  struct sigaction action {};
  action.sa_handler = &onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
}

// A signal is answered on the UI thread itself; nothing waits elsewhere.
void finished() {}

}  // namespace end_requests
