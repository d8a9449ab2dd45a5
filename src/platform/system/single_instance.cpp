#include "platform/system/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <future>
#include <thread>

#include "platform/store/app_support_folder.h"
#include "platform/system/debug_console.h"

namespace {

const QByteArray kRequest = "raise\n";
const QByteArray kAnswer = "raised\n";

// The name the lock's holder wrote into its lock, when it is one in this user's own place.
std::optional<QString> recordedName(const QString& lockPath) {
  QFile lock(lockPath);
  // A lock is a few lines: anything longer is not one the app wrote.
  if (!lock.open(QIODevice::ReadOnly) || lock.size() > 4096) return std::nullopt;
  const QByteArray prefix = SingleInstance::serverLinePrefix;
  for (const QByteArray& line : lock.readAll().split('\n')) {
    if (!line.startsWith(prefix)) continue;
    const QString name = QString::fromUtf8(line.mid(prefix.size()));
    if (single_instance_platform::isOwnName(name)) return name;
    debug_console::print(QStringLiteral("The lock names \"%1\", which is not in a place of this user's own; it is not called.").arg(name));
  }
  return std::nullopt;
}

// Asks the running copy to bring its window to the front; true once it says it has. It is called
// by the name its lock records, whatever path reached the folder, else (a lock written by the
// system's lock alone) by `folderName`. The lock is read again at each try: the copy may have
// taken it a moment ago and not be listening yet.
bool askToComeForward(const QString& lockPath, const std::optional<QString>& folderName, int withinMs) {
  QElapsedTimer clock;
  clock.start();
  const auto left = [&] { return int(qMax<qint64>(0, withinMs - clock.elapsed())); };
  QLocalSocket socket;
  for (;;) {
    const std::optional<QString> recorded = recordedName(lockPath);
    const std::optional<QString>& name = recorded ? recorded : folderName;
    if (name) socket.connectToServer(*name);
    if (name && socket.waitForConnected(left())) break;
    socket.abort();
    // The running copy may have taken the lock a moment ago and not be listening yet.
    if (left() == 0) return false;
    QThread::msleep(qMin(50, left()));
  }
  socket.write(kRequest);
  if (!socket.waitForBytesWritten(left())) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(left())) return false;
  }
  return socket.readLine() == kAnswer;
}

}  // namespace

QString SingleInstance::lockBlockedMessage(const QString& lockPath) {
  return QStringLiteral("ピカリモを起動できません。ピカリモが起動中かどうかを確かめるファイルの場所に、"
                        "ファイルではないもの（フォルダなど）があります。"
                        "ピカリモが開いていないことを確かめてから、次のものを削除して、もう一度起動してください。\n\n") +
         QDir::toNativeSeparators(lockPath);
}

QString SingleInstance::notAnsweringMessage() {
  return QStringLiteral("ピカリモはすでに起動していますが、応答していません。"
                        "開いているピカリモのウィンドウを閉じてから、もう一度起動してください。"
                        "ウィンドウが見つからないときや閉じられないときは、そのピカリモを終了させて"
                        "（Windows ではタスク マネージャーで「タスクの終了」）から起動してください。");
}

SingleInstance::SingleInstance(const QString& folder, int answerWithin)
    : lock_(std::make_unique<QLockFile>(folder + QLatin1Char('/') + QString::fromLatin1(lockFileName))) {
  // A folder (or a link, a FIFO) at the lock's name can never be taken as a lock, and nothing says
  // whether a copy runs: starting would risk a second writer, so this launch ends and says what to
  // remove.
  const QFileInfo lockInfo(lock_->fileName());
  if (lockInfo.isSymLink() || (lockInfo.exists() && !lockInfo.isFile())) {
    outcome_ = Outcome::lockBlocked;
    debug_console::print(QStringLiteral("The lock \"%1\" is not a file; this launch ends.").arg(lock_->fileName()));
    return;
  }
  // A lock is stale only when the copy holding it has gone, however long it has been held.
  lock_->setStaleLockTime(0);
  const std::optional<QString> name = serverName(folder);
  if (!name) debug_console::print(QStringLiteral("No private place for the name later launches call; they cannot bring this window forward."));
  // A lock that names this very process was left by a copy that ended without removing it, its
  // number since given to this one (Wine numbers processes afresh with each start of its server).
  const auto takeOverOwnNumber = [this] {
    qint64 holder = 0;
    QString host, app;
    if (lock_->error() != QLockFile::LockFailedError || !lock_->getLockInfo(&holder, &host, &app) ||
        holder != QCoreApplication::applicationPid() || !lock_->removeStaleLockFile() || !lock_->tryLock(0))
      return false;
    debug_console::print(QStringLiteral("The lock left by a copy that ended under this process's number is taken over."));
    return true;
  };
  if (lock_->tryLock(0) || takeOverOwnNumber()) {
    outcome_ = Outcome::first;
    if (name && listen(*name))
      single_instance_platform::addToLock(lock_->fileName(), QByteArray(serverLinePrefix) + name->toUtf8() + '\n');
    return;
  }
  if (lock_->error() != QLockFile::LockFailedError) {
    debug_console::print(QStringLiteral("Cannot take the lock \"%1\"; starting without the check for a running copy.")
                             .arg(lock_->fileName()));
    return;
  }
  qint64 pid = 0;
  QString host, app;
  if (lock_->getLockInfo(&pid, &host, &app)) single_instance_platform::allowToComeForward(pid);
  if (askToComeForward(lock_->fileName(), name, answerWithin)) {
    outcome_ = Outcome::handedOver;
    debug_console::print(QStringLiteral("Already running: brought the open window to the front."));
    return;
  }
  // The lock's holder is alive: starting anyway would make two writers of one store.
  outcome_ = Outcome::notAnswering;
  debug_console::print(QStringLiteral("The running copy (process %1) holds the store but did not answer; this launch ends.").arg(pid));
}

std::unique_ptr<SingleInstance> SingleInstance::forStoreFolder() {
  return forStoreFolder(makePlatformAppSupportSystem(), std::chrono::milliseconds(folderAnswerWithinMs));
}

std::unique_ptr<SingleInstance> SingleInstance::forStoreFolder(std::shared_ptr<AppSupportSystem> system,
                                                               std::chrono::milliseconds within) {
  // Looked for on a thread of its own: a network home or a mounted folder that hangs would hold
  // the start, and the window, for as long as it hangs. A look that never ends keeps its thread
  // to the end of the process.
  struct Looked {
    std::optional<QString> folder;
    QString error;
  };
  auto promise = std::make_shared<std::promise<Looked>>();
  std::future<Looked> looked = promise->get_future();
  std::thread([promise, system = std::move(system)] {
    Looked result;
    try {
      result.folder = AppSupportFolder(system).path();
    } catch (const std::exception& e) {
      result.error = QString::fromUtf8(e.what());
    }
    promise->set_value(std::move(result));
  }).detach();
  if (looked.wait_for(within) != std::future_status::ready) {
    debug_console::print(QStringLiteral("The data folder did not answer within %1 ms; starting without the check for a running copy.")
                             .arg(within.count()));
    return std::unique_ptr<SingleInstance>(new SingleInstance(Outcome::unguarded));
  }
  const Looked found = looked.get();
  if (!found.folder) {
    debug_console::print(QStringLiteral("No data folder for the check for a running copy: ") +
                         (found.error.isEmpty() ? QStringLiteral("none was found.") : found.error));
    return std::unique_ptr<SingleInstance>(new SingleInstance(Outcome::unguarded));
  }
  return std::make_unique<SingleInstance>(*found.folder);
}

SingleInstance::SingleInstance(Outcome outcome) : outcome_(outcome) {}

SingleInstance::~SingleInstance() = default;

void SingleInstance::setWindow(QWidget* window) { window_ = window; }

std::optional<QString> SingleInstance::serverName(const QString& folder) {
  const std::optional<QString> place = single_instance_platform::socketPlace();
  if (!place) return std::nullopt;
  // The same folder reached through a link is the same store, so it must give the same name.
  QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty()) canonical = QDir::cleanPath(QDir(folder).absolutePath());
  const QByteArray key = canonical.toUtf8() + '\n' + single_instance_platform::sessionTag();
  return *place + QStringLiteral("pikarimo_roulette-") +
         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

void SingleInstance::bringToFront(QWidget* window) {
  if (!window) return;
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

bool SingleInstance::listen(const QString& name) {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // What a crashed copy left under the name goes: holding the lock, this copy is the only owner.
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) {
    debug_console::print(QStringLiteral("Cannot listen for later launches: ") + server_->errorString());
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
  return true;
}

QString SingleInstance::lockPath() const { return lock_ ? lock_->fileName() : QString(); }

void SingleInstance::answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that asks nothing would otherwise be held for good.
    QTimer::singleShot(idleConnectionMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kRequest.size()) socket->abort();
        return;
      }
      if (socket->readLine() == kRequest) {
        bringToFront(window_);
        socket->write(kAnswer);
        debug_console::print(QStringLiteral("A second launch brought the window to the front."));
      }
      socket->disconnectFromServer();
    });
  }
}
