#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// Keeps the app to one running copy per user session: two copies would each rewrite the whole
// store from their own list and lose each other's sets. The first copy holds a lock file in the
// store's folder and listens under a name of its folder, user and session; a later launch asks
// it to bring its window to the front and ends. A copy that does not answer in time (hung, or
// its window not up yet for long) does not keep the later launch from starting.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome {
    first,       // this copy runs and answers later launches
    handedOver,  // another copy runs and has brought its window to the front: end this one
    unguarded,   // this copy runs, without the guard (no folder, no answer)
  };

  static constexpr int answerWithinMs = 1000;

  // Takes the lock in `folder`, or hands over to the copy that holds it.
  explicit SingleInstance(const QString& folder, int answerWithin = answerWithinMs);
  // The guard for the store's folder as the store would find it; unguarded when it cannot be found.
  static std::unique_ptr<SingleInstance> forStoreFolder();
  ~SingleInstance() override;

  Outcome outcome() const { return outcome_; }
  // The window that later launches bring to the front.
  void setWindow(QWidget* window);

  // The lock file's name in the folder.
  static constexpr auto lockFileName = "pikarimo_roulette.lock";
  // The name the first copy listens under: the same for one folder, user and session only.
  static QString serverName(const QString& folder);
  // Shows the window if it was minimised or hidden, raises it and makes it the active window.
  static void bringToFront(QWidget* window);

 private:
  explicit SingleInstance(Outcome outcome);
  void listen(const QString& name);
  void answer();

  Outcome outcome_ = Outcome::unguarded;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  QPointer<QWidget> window_;
};

namespace single_instance_platform {
// What tells the user's sessions apart beyond the folder (the session number on Windows).
QByteArray sessionTag();
// Lets the running copy `pid` take the foreground, which Windows grants only to the process the
// user just started.
void allowToComeForward(qint64 pid);
}  // namespace single_instance_platform
