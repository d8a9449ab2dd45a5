// One running copy: the real app started as separate processes, offscreen, with a data folder of
// their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include <signal.h>

#include "platform/single_instance.h"
#include "support/qt_printers.h"

namespace {

// Launches copies of the app against one shared data folder and judges them by what they print,
// since a separate process can't be inspected from within. AppProcess collects the output, and the
// tests wait for a line starting with "width" before they launch, kill or stop anything, so the
// first copy is up before the next one meets it. Three tests cover a first copy that answers, one
// that was killed and one that is stopped. The last two call SingleInstance directly in the test's
// own process.
const QString kHandedOver = QStringLiteral("Already running: brought the open window to the front.");
const QString kBroughtForward = QStringLiteral("A second launch brought the window to the front.");

// Owns one running copy from constructor to destructor, so an ASSERT that leaves a test early
// still ends the process. Two objects given the same dataHome compete for one place; the fixture's
// fresh folder keeps them apart from a copy the user has open.
class AppProcess {
 public:
  explicit AppProcess(const QString& dataHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome + QStringLiteral("/config"));
    process_.setProcessEnvironment(env);
    // The lines are looked for in one stream, whichever of stdout and stderr they were written to.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pikarimo_roulette"), {});
  }
  ~AppProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(process_.processId()), SIGCONT);
    process_.kill();
    // Killing is only a request, so this waits for the process to be gone before the fixture
    // removes the data folder beneath it.
    process_.waitForFinished(10000);
  }

  // Waits until `times` console lines beginning with `start` have come.
  bool waitForLine(const QString& start, int times = 1, int ms = 20000) {
    const QDeadlineTimer deadline(ms);
    for (;;) {
      // The output is read before the deadline and the process state are looked at, so a line
      // printed just before the process ended still counts. The count covers everything since the
      // launch, not just what is new since the last call.
      const QStringList all = lines();
      if (std::count_if(all.cbegin(), all.cend(), [&](const QString& l) { return l.startsWith(start); }) >= times)
        return true;
      if (deadline.hasExpired()) return false;
      if (process_.state() == QProcess::NotRunning) return false;
      // Short waits of at most 100 ms, cut to the time left: with 30 ms to go it waits 30 ms.
      process_.waitForReadyRead(int(qMin<qint64>(100, deadline.remainingTime())));
    }
  }
  bool waitForEnd(int ms = 20000) { return process_.waitForFinished(ms); }
  bool running() const { return process_.state() == QProcess::Running; }
  // A process ended by a signal has no exit code of its own; -1 keeps it from passing for a clean
  // 0.
  int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
  void signal(int number) { ::kill(pid_t(process_.processId()), number); }

  // Every console line so far, without Qt's own notes about the platform.
  QStringList lines() {
    // readAll empties the process's buffer, so the bytes are kept here for later calls. Decoding
    // starts from the whole buffer each time, which keeps a multi-byte character split between two
    // reads intact.
    output_ += process_.readAll();
    QStringList all = QString::fromUtf8(output_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    all.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("QStandardPaths:")); });
    return all;
  }

 private:
  QProcess process_;
  QByteArray output_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  QTemporaryDir dataHome;
};

TEST_F(SingleInstanceTest, ASecondLaunchBringsTheRunningWindowForwardAndEnds) {
  AppProcess first(dataHome.path());
  ASSERT_TRUE(first.waitForLine(QStringLiteral("width"))) << first.lines().join(QLatin1Char('\n')).toStdString();
  // Launching twice shows that the first copy goes on listening after it has answered once.
  for (int launch = 0; launch < 2; ++launch) {
    AppProcess second(dataHome.path());
    ASSERT_TRUE(second.waitForEnd());
    EXPECT_EQ(second.exitCode(), 0);
    // It ended before making a window or reading the store.
    EXPECT_EQ(second.lines(), QStringList{kHandedOver});
  }
  // The destructor of each second copy has already run, so this asks only whether both requests
  // arrived: two lines, one per launch.
  EXPECT_TRUE(first.waitForLine(kBroughtForward, 2));
  EXPECT_TRUE(first.running());
}

TEST_F(SingleInstanceTest, AfterTheRunningCopyDiedTheNextStartsInItsPlace) {
  {
    AppProcess crashed(dataHome.path());
    ASSERT_TRUE(crashed.waitForLine(QStringLiteral("width")));
    // SIGKILL can't be handled, so the copy gets no chance to tidy up and its lock file stays
    // behind, as the check below confirms. Without that leftover file the next start would prove
    // nothing.
    crashed.signal(SIGKILL);
    ASSERT_TRUE(crashed.waitForEnd());
  }
  EXPECT_TRUE(QFileInfo::exists(dataHome.path() + QStringLiteral("/Pikarimo/PikarimoRoulette/") +
                                QString::fromLatin1(SingleInstance::lockFileName)));
  AppProcess next(dataHome.path());
  ASSERT_TRUE(next.waitForLine(QStringLiteral("width"))) << next.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(next.lines().contains(kHandedOver));
  // It took over the lock and the listening: a later launch hands over to it.
  AppProcess later(dataHome.path());
  ASSERT_TRUE(later.waitForEnd());
  EXPECT_EQ(later.lines(), QStringList{kHandedOver});
  EXPECT_TRUE(next.waitForLine(kBroughtForward));
}

TEST_F(SingleInstanceTest, ARunningCopyThatDoesNotAnswerDoesNotKeepTheNextFromStarting) {
  AppProcess hung(dataHome.path());
  ASSERT_TRUE(hung.waitForLine(QStringLiteral("width")));
  // A stopped process is still alive and still holds what it took, but it can't answer. That
  // differs from the killed copy, whose process is gone.
  hung.signal(SIGSTOP);
  AppProcess next(dataHome.path());
  EXPECT_TRUE(next.waitForLine(QStringLiteral("The running copy (process ")));
  // The message about the silent copy isn't enough: the new copy must also get as far as its own
  // "width" line and stay running.
  EXPECT_TRUE(next.waitForLine(QStringLiteral("width"))) << next.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(next.running());
}

TEST(SingleInstance, BringsAMinimisedOrHiddenWindowToTheFrontAndActivatesIt) {
  QWidget other;
  other.show();
  for (const bool minimised : {true, false}) {
    SCOPED_TRACE(minimised ? "minimised" : "hidden");
    QWidget window;
    window.show();
    if (minimised) window.showMinimized();
    else window.hide();
    other.activateWindow();
    // The other window has to be active first. Otherwise the tested window might still be active
    // from its own show(), and the check after bringToFront would pass without it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 5000));
    SingleInstance::bringToFront(&window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 5000));
    EXPECT_TRUE(window.isVisible());
    // Qt counts a minimised window as visible, so isVisible alone would not show that it was
    // restored.
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
  }
}

// The name must depend on the folder and not on how its path is spelled: a trailing slash changes
// nothing, while another user's folder gives another name, so their copies don't meet.
TEST(SingleInstance, ListensUnderANameOfItsOwnFolder) {
  const QString name = SingleInstance::serverName(QStringLiteral("/home/a/.local/share/Pikarimo/PikarimoRoulette"));
  EXPECT_EQ(name, SingleInstance::serverName(QStringLiteral("/home/a/.local/share/Pikarimo/PikarimoRoulette/")));
  EXPECT_NE(name, SingleInstance::serverName(QStringLiteral("/home/b/.local/share/Pikarimo/PikarimoRoulette")));
  EXPECT_LE(name.size(), 48);  // room in a local socket's path
}

}  // namespace
