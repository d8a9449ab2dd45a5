// CTest labels: text_and_files

// One running copy: the real app started as separate processes, offscreen, with a data folder of
// their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/single_instance.h"
#include "sets/store_messages.h"
#include "support/qt_printers.h"
#include "support/wait_for.h"

namespace {

const QString kHandedOver = QStringLiteral("Already running: brought the open window to the front.");
const QString kBroughtForward = QStringLiteral("A second launch brought the window to the front.");
const QString kWindowFirst =
    QStringLiteral("The data folder did not answer within %1 ms; the window opens, and the sets wait for the check for a running copy.");

class AppProcess {
 public:
  explicit AppProcess(const QString& dataHome, const QProcessEnvironment& extra = {},
                      const QString& program = QStringLiteral("pikarimo_roulette"), const QStringList& args = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir().path());
    for (const QString& key : extra.keys()) {
      if (extra.value(key).isEmpty()) {
        env.remove(key);
      } else {
        env.insert(key, extra.value(key));
      }
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome + QStringLiteral("/config"));
    if (!extra.contains(QStringLiteral("XDG_CACHE_HOME"))) env.insert(QStringLiteral("XDG_CACHE_HOME"), dataHome + QStringLiteral("/cache"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program, args);
  }
  ~AppProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(process_.processId()), SIGCONT);
    process_.kill();
    process_.waitForFinished(10000);
  }

  // Waits until `times` console lines beginning with `start` have come.
  bool waitForLine(const QString& start, int times = 1, int ms = 20000) {
    const QDeadlineTimer deadline(ms);
    for (;;) {
      const QStringList all = lines();
      if (std::count_if(all.cbegin(), all.cend(), [&](const QString& l) { return l.startsWith(start); }) >= times)
        return true;
      if (deadline.hasExpired()) return false;
      if (process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(int(qMin<qint64>(100, deadline.remainingTime())));
    }
  }
  bool waitForEnd(int ms = 20000) { return process_.waitForFinished(ms); }
  bool running() const { return process_.state() == QProcess::Running; }
  int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
  void signal(int number) { ::kill(pid_t(process_.processId()), number); }
  // The user's own runtime folder for the test run, as a session gives one.
  static const QTemporaryDir& runtimeDir() {
    static const QTemporaryDir dir;
    return dir;
  }

  // What the launch said of the check for a running copy. On a machine too busy to answer within
  // the window's wait, the window opens first and its home screen says its width: the store
  // stays shut all the same, so those lines tell nothing of the check.
  QStringList decisionLines() {
    QStringList all = lines();
    const qsizetype early = all.indexOf(kWindowFirst.arg(SingleInstance::folderAnswerWithinMs));
    if (early < 0) return all;
    all.removeAt(early);
    all.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("width")); });
    return all;
  }

  // Every console line so far, without Qt's own notes about the platform.
  QStringList lines() {
    output_ += process_.readAll();
    QStringList all = QString::fromUtf8(output_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    all.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("QStandardPaths:")); });
    return all;
  }

 private:
  QProcess process_;
  QByteArray output_;
};

// A folder whose file system never answers, as a hung network home: a FUSE mount whose server
// never replies. Mounting needs the right to (root where FUSE is there); elsewhere mounted() is
// false and the test skips. Its end aborts every request still waiting, and unmounts.
class HungMount {
 public:
  explicit HungMount(const QString& folder) : folder_(QFile::encodeName(folder)) {
    QDir().mkpath(folder);
    fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return;
    const QByteArray options = "fd=" + QByteArray::number(fd_) + ",rootmode=40000,user_id=" +
                               QByteArray::number(::getuid()) + ",group_id=" + QByteArray::number(::getgid());
    mounted_ = ::mount("pikarimo-hung", folder_.constData(), "fuse", MS_NOSUID | MS_NODEV, options.constData()) == 0;
  }
  ~HungMount() {
    if (fd_ >= 0) ::close(fd_);
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
  }
  HungMount(const HungMount&) = delete;
  HungMount& operator=(const HungMount&) = delete;
  bool mounted() const { return mounted_; }

 private:
  QByteArray folder_;
  int fd_ = -1;
  bool mounted_ = false;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  QTemporaryDir dataHome;
};

TEST_F(SingleInstanceTest, ASecondLaunchBringsTheRunningWindowForwardAndEnds) {
  AppProcess first(dataHome.path());
  ASSERT_TRUE(first.waitForLine(QStringLiteral("width"))) << first.lines().join(QLatin1Char('\n')).toStdString();
  for (int launch = 0; launch < 2; ++launch) {
    AppProcess second(dataHome.path());
    ASSERT_TRUE(second.waitForEnd());
    EXPECT_EQ(second.exitCode(), 0);
    // It ended before making a window or reading the store.
    EXPECT_EQ(second.decisionLines(), QStringList{kHandedOver});
  }
  EXPECT_TRUE(first.waitForLine(kBroughtForward, 2));
  EXPECT_TRUE(first.running());
}

TEST_F(SingleInstanceTest, AfterTheRunningCopyDiedTheNextStartsInItsPlace) {
  {
    AppProcess crashed(dataHome.path());
    ASSERT_TRUE(crashed.waitForLine(QStringLiteral("width")));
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
  EXPECT_EQ(later.decisionLines(), QStringList{kHandedOver});
  EXPECT_TRUE(next.waitForLine(kBroughtForward));
}

// A hung or stopped copy still holds the store: a second writer would lose its sets when it comes
// back. The next launch says so and ends without reading or writing the store.
TEST_F(SingleInstanceTest, ARunningCopyThatDoesNotAnswerKeepsTheNextFromOpeningTheStore) {
  AppProcess hung(dataHome.path());
  ASSERT_TRUE(hung.waitForLine(QStringLiteral("width")));
  hung.signal(SIGSTOP);
  AppProcess next(dataHome.path());
  ASSERT_TRUE(next.waitForLine(QStringLiteral("The running copy (process "))) << next.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(next.lines().last().endsWith(QStringLiteral("holds the store but did not answer; this launch ends.")));
  // Its message waits for the host; the end of the session ends it.
  EXPECT_TRUE(next.running());
  next.signal(SIGTERM);
  ASSERT_TRUE(next.waitForEnd());
  EXPECT_EQ(next.exitCode(), 1);
  for (const QString& line : next.lines()) EXPECT_FALSE(line.startsWith(QStringLiteral("width"))) << line.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dataHome.path() + QStringLiteral("/Pikarimo/PikarimoRoulette/pikarimo_preferences.json")));
  hung.signal(SIGCONT);
  EXPECT_TRUE(hung.running());
}

TEST_F(SingleInstanceTest, TheSameFolderThroughALinkIsTheSameRunningCopy) {
  QTemporaryDir other;
  const QString linked = other.path() + QStringLiteral("/データ へのリンク");
  ASSERT_TRUE(QFile::link(dataHome.path(), linked));
  AppProcess first(dataHome.path());
  ASSERT_TRUE(first.waitForLine(QStringLiteral("width")));
  AppProcess second(linked);
  ASSERT_TRUE(second.waitForEnd());
  EXPECT_EQ(second.decisionLines(), QStringList{kHandedOver});
  EXPECT_TRUE(first.waitForLine(kBroughtForward));
}

// Another user cannot take the name first: it lies in a folder only this user can create in, and
// a place that is not private is never used: the app listens in a private folder of its own in
// the user's cache folder instead, and a later launch still reaches it.
TEST_F(SingleInstanceTest, ANamePlantedFirstNeitherStopsTheGuardNorLetsASecondWriterIn) {
  {
    // Something left at the name in the user's own place is the lock holder's to replace.
    const QString folder = dataHome.path() + QStringLiteral("/Pikarimo/PikarimoRoulette");
    QDir().mkpath(folder);
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(AppProcess::runtimeDir().path()));
    const std::optional<QString> name = SingleInstance::serverName(folder);
    qputenv("XDG_RUNTIME_DIR", before);
    ASSERT_TRUE(name.has_value());
    QFile planted(*name);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    AppProcess first(dataHome.path());
    ASSERT_TRUE(first.waitForLine(QStringLiteral("width")));
    AppProcess second(dataHome.path());
    ASSERT_TRUE(second.waitForEnd());
    EXPECT_EQ(second.decisionLines(), QStringList{kHandedOver});
  }
  QTemporaryDir shared;
  const QString taken = shared.path() + QStringLiteral("/pikarimo-runtime-%1").arg(::getuid());
  ASSERT_EQ(::mkdir(QFile::encodeName(taken).constData(), 0777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
  if (::getuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
  }
  QProcessEnvironment noRuntime;
  noRuntime.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
  noRuntime.insert(QStringLiteral("TMPDIR"), shared.path());

  AppProcess first(dataHome.path(), noRuntime);
  ASSERT_TRUE(first.waitForLine(QStringLiteral("width"))) << first.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(first.lines().contains(QStringLiteral("\"%1\" is not a private folder of this user's.").arg(taken)));
  EXPECT_TRUE(QDir(taken).isEmpty());
  const QString ownPlace = dataHome.path() + QStringLiteral("/cache/pikarimo/runtime");
  struct stat info {};
  ASSERT_EQ(::lstat(QFile::encodeName(ownPlace).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  AppProcess second(dataHome.path(), noRuntime);
  ASSERT_TRUE(second.waitForEnd());
  EXPECT_EQ(second.lines().last(), kHandedOver) << second.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(first.waitForLine(kBroughtForward));
  EXPECT_TRUE(QDir(taken).isEmpty());
}

// The same folder reached through a bind mount has another canonical path: the running copy is
// found from its lock's own record all the same.
TEST_F(SingleInstanceTest, TheSameFolderThroughABindMountIsTheSameRunningCopy) {
  QTemporaryDir other;
  const QString mounted = other.path() + QStringLiteral("/別の 道");
  QDir().mkpath(mounted);
  if (::mount(QFile::encodeName(dataHome.path()).constData(), QFile::encodeName(mounted).constData(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "this machine does not let the test make a bind mount";
  {
    AppProcess first(dataHome.path());
    ASSERT_TRUE(first.waitForLine(QStringLiteral("width")));
    AppProcess second(mounted);
    ASSERT_TRUE(second.waitForEnd());
    EXPECT_EQ(second.decisionLines(), QStringList{kHandedOver});
    EXPECT_TRUE(first.waitForLine(kBroughtForward));
  }
  ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
}

// A folder at the lock's name: no launch can tell whether a copy runs, so none opens the store, and
// the host is told what to remove.
TEST_F(SingleInstanceTest, AFolderAtTheLocksNameIsNamedToTheHost) {
  const QString folder = dataHome.path() + QStringLiteral("/Pikarimo/PikarimoRoulette");
  const QString lockPath = folder + QLatin1Char('/') + QString::fromLatin1(SingleInstance::lockFileName);
  ASSERT_TRUE(QDir().mkpath(lockPath));
  AppProcess app(dataHome.path());
  ASSERT_TRUE(app.waitForLine(QStringLiteral("The lock ")));
  EXPECT_EQ(app.lines().first(), QStringLiteral("The lock \"%1\" is not a file; this launch ends.").arg(lockPath));
  app.signal(SIGTERM);
  ASSERT_TRUE(app.waitForEnd());
  EXPECT_EQ(app.exitCode(), 1);
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/pikarimo_preferences.json")));
  EXPECT_TRUE(SingleInstance::lockBlockedMessage(lockPath).endsWith(QStringLiteral("次のものを削除して、もう一度起動してください。\n\n") + lockPath));
}

// The store's folder on a file system that never answers: the home screen comes all the same, the
// store stays shut (no launch ever starts without the check for a running copy), the set list says
// the folder does not answer, and the window closes without waiting for it.
TEST_F(SingleInstanceTest, AStoreFolderThatNeverAnswersHoldsNeitherTheWindowNorTheEnd) {
  HungMount hung(dataHome.path() + QStringLiteral("/Pikarimo"));
  if (!hung.mounted()) GTEST_SKIP() << "no FUSE mount can be made on this machine";
  AppProcess app(dataHome.path(), {}, QStringLiteral("pikarimo_shutdown_driver"), {QStringLiteral("set-list")});
  ASSERT_TRUE(app.waitForLine(QStringLiteral("width"), 1, 30000)) << app.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(app.lines().contains(
      kWindowFirst.arg(SingleInstance::folderAnswerWithinMs)));
  ASSERT_TRUE(app.waitForLine(QStringLiteral("driver: set list: "), 1, 60000)) << app.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(app.lines().contains(QStringLiteral("driver: set list: ") +
                                   store_messages::listFailedLine(store_messages::LoadProblem::NotAnswering)))
      << app.lines().join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(app.waitForEnd(30000));
  EXPECT_TRUE(app.lines().contains(QStringLiteral("The store's folder does not answer: the app ends without waiting for it.")))
      << app.lines().join(QLatin1Char('\n')).toStdString();
}

// A copy that ended without removing its lock may have left a number that is now this process's
// own (Wine gives out the same numbers again after its server restarts): that lock is stale.
TEST_F(SingleInstanceTest, ALockNamingThisVeryProcessIsTakenOver) {
  const QString lockPath = dataHome.path() + QLatin1Char('/') + QString::fromLatin1(SingleInstance::lockFileName);
  QByteArray leftBehind;
  {
    QLockFile lock(lockPath);
    ASSERT_TRUE(lock.tryLock(0));
    QFile file(lockPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    leftBehind = file.readAll();
  }
  QFile file(lockPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(leftBehind);
  file.close();
  ASSERT_TRUE(leftBehind.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));

  SingleInstance guard(dataHome.path(), 200);
  EXPECT_EQ(guard.outcome(), SingleInstance::Outcome::first);
  // Held again: another process's lock in the folder now meets a live holder.
  QLockFile other(lockPath);
  EXPECT_FALSE(other.tryLock(0));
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
    ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }, "the other window to become active"));
    SingleInstance::bringToFront(&window);
    EXPECT_TRUE(waitFor([&] { return window.isActiveWindow(); }, "the app's window to come to the front"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
  }
}

TEST(SingleInstance, ListensUnderANameOfItsOwnFolderInTheUsersRuntimeFolder) {
  const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(AppProcess::runtimeDir().path()));
  const std::optional<QString> name = SingleInstance::serverName(QStringLiteral("/home/a/.local/share/Pikarimo/PikarimoRoulette"));
  ASSERT_TRUE(name.has_value());
  EXPECT_TRUE(name->startsWith(AppProcess::runtimeDir().path() + QLatin1Char('/')));
  EXPECT_EQ(name, SingleInstance::serverName(QStringLiteral("/home/a/.local/share/Pikarimo/PikarimoRoulette/")));
  EXPECT_NE(name, SingleInstance::serverName(QStringLiteral("/home/b/.local/share/Pikarimo/PikarimoRoulette")));
  EXPECT_LE(name->size() - AppProcess::runtimeDir().path().size(), 48);  // room in a local socket's path
  qputenv("XDG_RUNTIME_DIR", before);
}

}  // namespace
