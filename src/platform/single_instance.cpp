/*
 * Decides during construction whether this launch goes on or hands over, with a lock file settling
 * ownership and a local socket carrying the talk between copies. The launch that gets the lock
 * starts a server and answers later from its event loop. One that finds the lock taken blocks in
 * the constructor while it sends a request line and waits for the answer line. Both sides work out
 * the socket name from the folder, so they meet only when they were given the same one.
 */
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QWidget>

#include <exception>

#include "platform/app_support_folder.h"
#include "platform/debug_console.h"

namespace {

const QByteArray kRequest = "raise\n";
const QByteArray kAnswer = "raised\n";

// Asks the running copy to bring its window to the front; true once it says it has.
bool askToComeForward(const QString& name, int withinMs) {
  QElapsedTimer clock;
  clock.start();
  // One time budget covers connecting, writing and reading: of 1000 ms, a connection made after
  // 300 leaves 700 for the rest. It must not go below zero, because Qt's wait calls take -1 as no
  // time limit.
  const auto left = [&] { return int(qMax<qint64>(0, withinMs - clock.elapsed())); };
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(name);
    if (socket.waitForConnected(left())) break;
    // Puts the socket back to unconnected, so that the next round can connect again.
    socket.abort();
    // The running copy may have taken the lock a moment ago and not be listening yet.
    if (left() == 0) return false;
    QThread::msleep(qMin(50, left()));
  }
  socket.write(kRequest);
  if (!socket.waitForBytesWritten(left())) return false;
  // The answer may arrive in pieces, so this waits for a whole line. A running copy that hangs up
  // without one makes the wait fail, which counts as no answer.
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(left())) return false;
  }
  return socket.readLine() == kAnswer;
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder, int answerWithin)
    : lock_(std::make_unique<QLockFile>(folder + QLatin1Char('/') + QString::fromLatin1(lockFileName))) {
  // A lock is stale only when the copy holding it has gone, however long it has been held.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) {
    outcome_ = Outcome::first;
    listen(serverName(folder));
    return;
  }
  // Any error other than a lock held elsewhere, such as a folder that cannot be written, leaves
  // the outcome at its default, unguarded.
  if (lock_->error() != QLockFile::LockFailedError) {
    debug_console::print(QStringLiteral("Cannot take the lock \"%1\"; starting without the check for a running copy.")
                             .arg(lock_->fileName()));
    return;
  }
  qint64 pid = 0;
  QString host, app;
  // This has to come before the request, since the running copy raises its window while handling
  // it.
  if (lock_->getLockInfo(&pid, &host, &app)) single_instance_platform::allowToComeForward(pid);
  if (askToComeForward(serverName(folder), answerWithin)) {
    outcome_ = Outcome::handedOver;
    debug_console::print(QStringLiteral("Already running: brought the open window to the front."));
    return;
  }
  // The outcome stays unguarded and no server is started, as the name belongs to the copy holding
  // the lock. The process number is 0 if the lock's details could not be read.
  debug_console::print(QStringLiteral("The running copy (process %1) did not answer; starting anyway.").arg(pid));
}

std::unique_ptr<SingleInstance> SingleInstance::forStoreFolder() {
  std::optional<QString> folder;
  QString error;
  try {
    folder = AppSupportFolder(makePlatformAppSupportSystem()).path();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!folder) {
    debug_console::print(QStringLiteral("No data folder for the check for a running copy: ") +
                         (error.isEmpty() ? QStringLiteral("none was found.") : error));
    return std::unique_ptr<SingleInstance>(new SingleInstance(Outcome::unguarded));
  }
  return std::make_unique<SingleInstance>(*folder);
}

SingleInstance::SingleInstance(Outcome outcome) : outcome_(outcome) {}

SingleInstance::~SingleInstance() = default;

void SingleInstance::setWindow(QWidget* window) { window_ = window; }

QString SingleInstance::serverName(const QString& folder) {
  // Cleaning the absolute path makes "/data/app/" and "/data/x/../app" give the same key. The hash
  // then keeps the name equally short for a path of any length.
  const QByteArray key = QDir::cleanPath(QDir(folder).absolutePath()).toUtf8() + '\n' + single_instance_platform::sessionTag();
  return QStringLiteral("pikarimo_roulette-") +
         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

void SingleInstance::bringToFront(QWidget* window) {
  if (!window) return;
  // Clears only the minimised flag, so a maximised window comes back maximised.
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

void SingleInstance::listen(const QString& name) {
  server_ = new QLocalServer(this);
  // The option counts only if set before listen(); it limits connections to the same user.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // What a crashed copy left under the name goes: holding the lock, this copy is the only owner.
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) {
    // The lock is still held, so later launches find it taken, get no answer and start unguarded.
    debug_console::print(QStringLiteral("Cannot listen for later launches: ") + server_->errorString());
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

void SingleInstance::answer() {
  // Several launches may be queued behind one signal, so the loop empties the queue.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        // A partial line such as "rai" waits for more data; over 6 bytes without a line end cannot
        // be the request, and the connection is dropped.
        if (socket->bytesAvailable() > kRequest.size()) socket->abort();
        return;
      }
      if (socket->readLine() == kRequest) {
        bringToFront(window_);
        socket->write(kAnswer);
        debug_console::print(QStringLiteral("A second launch brought the window to the front."));
      }
      // Closes only after pending data is written, so the answer still goes out. Any other line is
      // closed on without an answer.
      socket->disconnectFromServer();
    });
  }
}
