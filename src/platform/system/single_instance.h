#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppSupportSystem;
class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWidget;

// Keeps the app to one running copy per user session: two copies would each rewrite the whole
// store from their own list and lose each other's sets. The lock file in the store's folder
// decides: while a live process holds it, no later launch opens the store. The holder listens
// under a name of its folder (however the folder is reached), user and session, in a place only
// the user can create names in; a later launch asks it to bring its window to the front and
// ends, and when it does not answer, says so and ends all the same.
//
// Only the lock decides, never a clock: a data folder that is slow to answer (a network share, a
// waking disk) delays the decision, and meanwhile the window may open, but the store stays shut
// until this copy holds the lock. A set registered in a copy that then hands over goes to the
// running copy, which keeps it.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome {
    first,       // this copy runs and answers later launches
    handedOver,    // another copy runs and has brought its window to the front: end this one
    notAnswering,  // another copy holds the lock but did not answer: end this one, saying so
    lockBlocked,   // something other than a file stands at the lock's name: end this one, saying which
    unguarded,     // this copy runs, without the guard (no folder, or no lock can be taken)
    pending,       // the folder has not answered yet: decided() comes once it has
  };

  // How long a later launch waits for the running copy's answer: its lock is read again at each
  // try, which on a folder slow to answer takes a second or more.
  static constexpr int answerWithinMs = 5000;
  // How long the running copy keeps a connection that asks nothing.
  static constexpr int idleConnectionMs = 2000;
  // What the host reads when the running copy does not answer.
  static QString notAnsweringMessage();
  // What the host reads when a folder or another non-file stands at the lock's name `lockPath`.
  static QString lockBlockedMessage(const QString& lockPath);

  // Takes the lock in `folder`, or hands over to the copy that holds it.
  explicit SingleInstance(const QString& folder, int answerWithin = answerWithinMs);
  // The guard for the store's folder as the store would find it; unguarded when it cannot be found.
  // Decided on a thread of its own; pending when that takes longer than `within` (the window need
  // not wait for a slow folder), and then decided() follows.
  static std::unique_ptr<SingleInstance> forStoreFolder();
  static std::unique_ptr<SingleInstance> forStoreFolder(std::shared_ptr<AppSupportSystem> system,
                                                        std::chrono::milliseconds within);
  static constexpr int folderAnswerWithinMs = 300;
  ~SingleInstance() override;

  Outcome outcome() const { return outcome_; }
  // The lock file's full path; empty when there is no folder.
  QString lockPath() const;
  // The window that later launches bring to the front.
  void setWindow(QWidget* window);

  // What the running copy does with a set handed over by a later launch, given as the set's stored
  // text: true once the set is kept on the disk.
  using SetTaker = std::function<QCoro::Task<bool>(QString setText)>;
  void setSetTaker(SetTaker taker) { setTaker_ = std::move(taker); }
  // For a copy that handed over: gives a set registered in it to the running copy, which keeps it;
  // true once it says so. Blocks up to answerWithinMs: call it off the UI thread.
  std::function<bool(const QString& setText)> handOverToRunningCopy() const;
  // The longest a set's text handed over may be.
  static constexpr qint64 maxHandedOverBytes = qint64(64) << 20;

  // The lock file's name in the folder.
  static constexpr auto lockFileName = "pikarimo_roulette.lock";
  // The name the first copy listens under: the same for one folder (by its canonical path), user
  // and session only, inside the user's own place; nothing when there is no such place.
  static std::optional<QString> serverName(const QString& folder);
  // The line the first copy adds to its lock after the lock's own record: the name it listens
  // under, so that a later launch reaching the folder by any path (a link, a bind mount) calls the
  // very copy that holds the lock.
  static constexpr auto serverLinePrefix = "pikarimo-server ";
  // Shows the window if it was minimised or hidden, raises it and makes it the active window.
  static void bringToFront(QWidget* window);

 Q_SIGNALS:
  // Once, on the UI thread, when a pending outcome is decided.
  void decided(SingleInstance::Outcome outcome);

 private:
  struct Decision;
  struct Pending;
  explicit SingleInstance(Outcome outcome);
  static Decision decide(const QString& folder, int answerWithin);
  void adopt(Decision decision);
  void takeDecision();
  bool listen(const QString& name);
  void answer();
  static QCoro::Task<> keepHandedOver(QPointer<QLocalSocket> socket, SetTaker taker, QString setText);

  Outcome outcome_ = Outcome::unguarded;
  std::unique_ptr<QLockFile> lock_;
  QString lockPath_;
  std::optional<QString> name_;
  int answerWithin_ = answerWithinMs;
  QLocalServer* server_ = nullptr;
  QPointer<QWidget> window_;
  SetTaker setTaker_;
  std::shared_ptr<Pending> pending_;
};

namespace single_instance_platform {
// What tells the user's sessions apart beyond the folder (the session number on Windows).
QByteArray sessionTag();
// Where the listening name goes: a place where only this user can create names, as a prefix of
// the name (the user's runtime folder elsewhere, the session's own pipe namespace on Windows);
// nothing when there is no such place.
std::optional<QString> socketPlace();
// Lets the running copy `pid` take the foreground, which Windows grants only to the process the
// user just started.
void allowToComeForward(qint64 pid);
// Adds `line` to the lock file that this process holds, where the system lets the holder write to
// it beside the lock (not on Windows, where the lock's file is shared for reading only).
void addToLock(const QString& lockPath, const QByteArray& line);
// True when `name` is a listening name in a place where only this user can create names.
bool isOwnName(const QString& name);
}  // namespace single_instance_platform
