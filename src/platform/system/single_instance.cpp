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

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/store/app_support_folder.h"
#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"

namespace {

const QByteArray kRequest = "raise\n";
const QByteArray kAnswer = "raised\n";
// A set handed over by a later launch: the request names it, and the answer says it is kept.
const QByteArray kSetRequest = "set ";
const QByteArray kSetKept = "kept\n";
const QByteArray kSetRefused = "refused\n";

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

// Sends `request` to the running copy and true once it answers `expected`. It is called by the
// name its lock records, whatever path reached the folder, else (a lock written by the system's
// lock alone) by `folderName`. The lock is read again at each try: the copy may have taken it a
// moment ago and not be listening yet.
bool askRunningCopy(const QString& lockPath, const std::optional<QString>& folderName, const QByteArray& request,
                    const QByteArray& expected, int withinMs) {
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
  socket.write(request);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(left())) return false;
  }
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(left())) return false;
  }
  return socket.readLine() == expected;
}

}  // namespace

struct SingleInstance::Decision {
  Outcome outcome = Outcome::unguarded;
  std::unique_ptr<QLockFile> lock;
  QString lockPath;
  std::optional<QString> name;  // the name this copy listens under, or calls the running copy by
};

struct SingleInstance::Pending {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<Decision> decision;
  bool folderAnswered = false;      // the data folder was found: the rest does not wait on it long
  SingleInstance* owner = nullptr;  // set and cleared on the UI thread, under the mutex
};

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

SingleInstance::SingleInstance(const QString& folder, int answerWithin) : answerWithin_(answerWithin) {
  adopt(decide(folder, answerWithin));
}

SingleInstance::Decision SingleInstance::decide(const QString& folder, int answerWithin) {
  Decision decision;
  decision.lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + QString::fromLatin1(lockFileName));
  QLockFile& lock = *decision.lock;
  decision.lockPath = lock.fileName();
  // A folder (or a link, a FIFO) at the lock's name can never be taken as a lock, and nothing says
  // whether a copy runs: starting would risk a second writer, so this launch ends and says what to
  // remove.
  const QFileInfo lockInfo(lock.fileName());
  if (lockInfo.isSymLink() || (lockInfo.exists() && !lockInfo.isFile())) {
    decision.outcome = Outcome::lockBlocked;
    debug_console::print(QStringLiteral("The lock \"%1\" is not a file; this launch ends.").arg(lock.fileName()));
    return decision;
  }
  // A lock is stale only when the copy holding it has gone, however long it has been held.
  lock.setStaleLockTime(0);
  decision.name = serverName(folder);
  if (!decision.name) debug_console::print(QStringLiteral("No private place for the name later launches call; they cannot bring this window forward."));
  // A lock that names this very process was left by a copy that ended without removing it, its
  // number since given to this one (Wine numbers processes afresh with each start of its server).
  const auto takeOverOwnNumber = [&lock] {
    qint64 holder = 0;
    QString host, app;
    if (lock.error() != QLockFile::LockFailedError || !lock.getLockInfo(&holder, &host, &app) ||
        holder != QCoreApplication::applicationPid() || !lock.removeStaleLockFile() || !lock.tryLock(0))
      return false;
    debug_console::print(QStringLiteral("The lock left by a copy that ended under this process's number is taken over."));
    return true;
  };
  if (lock.tryLock(0) || takeOverOwnNumber()) {
    decision.outcome = Outcome::first;
    return decision;
  }
  if (lock.error() != QLockFile::LockFailedError) {
    debug_console::print(QStringLiteral("Cannot take the lock \"%1\"; starting without the check for a running copy.")
                             .arg(lock.fileName()));
    decision.lock.reset();
    return decision;
  }
  qint64 pid = 0;
  QString host, app;
  if (lock.getLockInfo(&pid, &host, &app)) single_instance_platform::allowToComeForward(pid);
  decision.lock.reset();
  if (askRunningCopy(decision.lockPath, decision.name, kRequest, kAnswer, answerWithin)) {
    decision.outcome = Outcome::handedOver;
    debug_console::print(QStringLiteral("Already running: brought the open window to the front."));
    return decision;
  }
  // The lock's holder is alive: starting anyway would make two writers of one store.
  decision.outcome = Outcome::notAnswering;
  debug_console::print(QStringLiteral("The running copy (process %1) holds the store but did not answer; this launch ends.").arg(pid));
  return decision;
}

void SingleInstance::adopt(Decision decision) {
  outcome_ = decision.outcome;
  lock_ = std::move(decision.lock);
  lockPath_ = decision.lockPath;
  name_ = decision.name;
  if (outcome_ == Outcome::first && name_ && listen(*name_)) {
    // A write in the data folder, which may be slow to answer: never on the UI thread.
    std::thread([lockPath = lockPath_, line = QByteArray(serverLinePrefix) + name_->toUtf8() + '\n'] {
      single_instance_platform::addToLock(lockPath, line);
    }).detach();
  }
}

void SingleInstance::takeDecision() {
  std::optional<Decision> decision;
  {
    const std::lock_guard<std::mutex> lock(pending_->mutex);
    decision.swap(pending_->decision);
  }
  if (!decision || outcome_ != Outcome::pending) return;
  adopt(std::move(*decision));
  Q_EMIT decided(outcome_);
}

std::function<bool(const QString&)> SingleInstance::handOverToRunningCopy() const {
  return [lockPath = lockPath_, name = name_, within = answerWithin_](const QString& setText) {
    const QByteArray request = kSetRequest + setText.toUtf8().toBase64() + '\n';
    // The running copy keeps the set on its disk before it answers.
    return askRunningCopy(lockPath, name, request, kSetKept, 5 * within);
  };
}

std::unique_ptr<SingleInstance> SingleInstance::forStoreFolder() {
  return forStoreFolder(makePlatformAppSupportSystem(), std::chrono::milliseconds(folderAnswerWithinMs));
}

std::unique_ptr<SingleInstance> SingleInstance::forStoreFolder(std::shared_ptr<AppSupportSystem> system,
                                                               std::chrono::milliseconds within) {
  // Decided on a thread of its own: a network home or a mounted folder that hangs would hold the
  // start, and the window, for as long as it hangs. A look that never ends keeps its thread to the
  // end of the process.
  auto pending = std::make_shared<Pending>();
  std::thread([pending, system = std::move(system)] {
    Decision decision;
    std::optional<QString> folder;
    QString error;
    try {
      folder = AppSupportFolder(system).path();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    {
      const std::lock_guard<std::mutex> lock(pending->mutex);
      pending->folderAnswered = true;
      pending->ready.notify_all();
    }
    if (folder) {
      decision = decide(*folder, answerWithinMs);
    } else {
      debug_console::print(QStringLiteral("No data folder for the check for a running copy: ") +
                           (error.isEmpty() ? QStringLiteral("none was found.") : error));
    }
    const std::lock_guard<std::mutex> lock(pending->mutex);
    pending->decision = std::move(decision);
    pending->ready.notify_all();
    // The owner goes on the UI thread only under this lock, before the application object.
    if (pending->owner)
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [pending] { if (pending->owner) pending->owner->takeDecision(); }, Qt::QueuedConnection);
  }).detach();
  std::unique_ptr<SingleInstance> instance(new SingleInstance(Outcome::pending));
  instance->pending_ = pending;
  {
    std::unique_lock<std::mutex> lock(pending->mutex);
    // A folder that answers at once is decided before the window opens, however long a running
    // copy takes to answer; only a folder slow to answer lets the window come first.
    if (pending->ready.wait_for(lock, within, [&] { return pending->folderAnswered; }))
      pending->ready.wait(lock, [&] { return pending->decision.has_value(); });
    if (!pending->decision) {
      pending->owner = instance.get();
      lock.unlock();
      debug_console::print(QStringLiteral("The data folder did not answer within %1 ms; the window opens, and the sets wait for the check for a running copy.")
                               .arg(within.count()));
      return instance;
    }
  }
  instance->takeDecision();
  return instance;
}

SingleInstance::SingleInstance(Outcome outcome) : outcome_(outcome) {}

SingleInstance::~SingleInstance() {
  if (!pending_) return;
  const std::lock_guard<std::mutex> lock(pending_->mutex);
  pending_->owner = nullptr;
}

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

QString SingleInstance::lockPath() const { return lockPath_; }

void SingleInstance::answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that asks nothing would otherwise be held for good.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    idle->start(idleConnectionMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
      if (!socket->canReadLine()) {
        const qint64 longest = socket->peek(kSetRequest.size()) == kSetRequest ? maxHandedOverBytes * 4 / 3 + 16 : kRequest.size();
        if (socket->bytesAvailable() > longest) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine();
      if (line == kRequest) {
        bringToFront(window_);
        socket->write(kAnswer);
        debug_console::print(QStringLiteral("A second launch brought the window to the front."));
      } else if (line.startsWith(kSetRequest) && line.endsWith('\n') && setTaker_) {
        idle->stop();
        const QString setText = QString::fromUtf8(QByteArray::fromBase64(line.mid(kSetRequest.size()).chopped(1)));
        runDetached(keepHandedOver(QPointer<QLocalSocket>(socket), setTaker_, setText));
        return;
      }
      socket->disconnectFromServer();
    });
  }
}

QCoro::Task<> SingleInstance::keepHandedOver(QPointer<QLocalSocket> socket, SetTaker taker, QString setText) {
  QCoro::Task<bool> taking = taker(std::move(setText));
  const bool kept = co_await std::move(taking);
  debug_console::print(kept ? QStringLiteral("A later launch handed over a set it registered; it is kept.")
                            : QStringLiteral("A later launch handed over a set it registered; it could not be kept."));
  if (!socket) co_return;
  socket->write(kept ? kSetKept : kSetRefused);
  socket->disconnectFromServer();
}
