#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppSupportSystem;
class QLocalServer;
class QLockFile;
class QWidget;

// Keeps the app to one running copy per user session: two copies would each rewrite the whole
// store from their own list and lose each other's sets. The lock file in the store's folder
// decides: while a live process holds it, no later launch opens the store. The holder listens
// under a name of its folder (however the folder is reached), user and session, in a place only
// the user can create names in; a later launch asks it to bring its window to the front and
// ends, and when it does not answer, says so and ends all the same.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome {
    first,       // this copy runs and answers later launches
    handedOver,    // another copy runs and has brought its window to the front: end this one
    notAnswering,  // another copy holds the lock but did not answer: end this one, saying so
    lockBlocked,   // something other than a file stands at the lock's name: end this one, saying which
    unguarded,     // this copy runs, without the guard (no folder, or no lock can be taken)
  };

  static constexpr int answerWithinMs = 2000;
  // How long the running copy keeps a connection that asks nothing.
  static constexpr int idleConnectionMs = 2000;
  // What the host reads when the running copy does not answer.
  static QString notAnsweringMessage();
  // What the host reads when a folder or another non-file stands at the lock's name `lockPath`.
  static QString lockBlockedMessage(const QString& lockPath);

  // Takes the lock in `folder`, or hands over to the copy that holds it.
  explicit SingleInstance(const QString& folder, int answerWithin = answerWithinMs);
  // The guard for the store's folder as the store would find it; unguarded when it cannot be found,
  // or when the folder does not answer within `within` (the window must not wait on it).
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

 private:
  explicit SingleInstance(Outcome outcome);
  bool listen(const QString& name);
  void answer();

  Outcome outcome_ = Outcome::unguarded;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  QPointer<QWidget> window_;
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
