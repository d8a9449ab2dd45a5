// CTest labels: text_and_files

// However a session ends the app, the set whose "登録" was pressed reaches the store file: the
// real app as a process of its own, a store large enough that the save is still running, and the
// real signal, window close or lost display.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>

#include <unistd.h>

#include "support/big_store.h"
#include "support/qt_printers.h"

namespace {

enum class End { sigterm, sighup, sigint, windowClose, displayLost };

struct EndCase {
  const char* name;
  End end;
  bool pressWhileLoading;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

constexpr int kSets = 800;  // 7.5 MB: its save is still running when the end is asked for
const QString kTitle = QStringLiteral("終わる前の 登録");

class AppEnd : public ::testing::TestWithParam<EndCase> {
 protected:
  QString folder() const { return dataHome.path() + QStringLiteral("/Pikarimo/PikarimoRoulette"); }
  QByteArray storeBytes() const {
    QFile file(folder() + QStringLiteral("/pikarimo_preferences.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  bool waitForOutput(QProcess& app, const QByteArray& text, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!output_.contains(text)) {
      if (deadline.hasExpired() || app.state() == QProcess::NotRunning) return false;
      app.waitForReadyRead(int(qMin<qint64>(100, deadline.remainingTime())));
      output_ += app.readAll();
    }
    return true;
  }

  QTemporaryDir dataHome;
  QByteArray output_;
};

TEST_P(AppEnd, TheSetWhoseRegisterWasPressedReachesTheStoreFile) {
  const EndCase& c = GetParam();
  ASSERT_TRUE(writeBigStore(folder(), kSets, 50));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome.path() + QStringLiteral("/config"));
  env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
  QProcess display;
  if (c.end == End::displayLost) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb on this machine";
    const QString number = QStringLiteral(":%1").arg(90 + ::getpid() % 500);
    display.start(xvfb, {number, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(display.waitForStarted());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), number);
    // The server takes a moment to listen: the socket file says it does.
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + number.mid(1);
    const QDeadlineTimer up(20000);
    while (!QFile::exists(socket) && !up.hasExpired()) QThread::msleep(20);
  } else {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }
  QProcess app;
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{kTitle, c.pressWhileLoading ? QStringLiteral("loading") : QStringLiteral("loaded")};
  if (c.end == End::windowClose) args << QStringLiteral("close");
  app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pikarimo_shutdown_driver"), args);
  ASSERT_TRUE(waitForOutput(app, "driver: pressed", 120000)) << output_.toStdString();

  // Ended while the save is still under way: the file does not hold the set yet.
  const bool savingStill = !storeBytes().contains(kTitle.toUtf8());
  switch (c.end) {
    case End::sigterm: ::kill(pid_t(app.processId()), SIGTERM); break;
    case End::sighup: ::kill(pid_t(app.processId()), SIGHUP); break;
    case End::sigint: ::kill(pid_t(app.processId()), SIGINT); break;
    case End::windowClose: break;
    case End::displayLost: display.kill(); break;
  }
  ASSERT_TRUE(app.waitForFinished(60000));
  output_ += app.readAll();
  const std::optional<QStringList> titles = storedTitles(folder() + QStringLiteral("/pikarimo_preferences.json"));
  ASSERT_TRUE(titles.has_value()) << output_.toStdString();
  EXPECT_EQ(titles->size(), kSets + 1) << output_.toStdString();
  EXPECT_EQ(titles->value(kSets), kTitle) << output_.toStdString();
  EXPECT_TRUE(savingStill || c.end == End::windowClose) << "the save ended before the process was asked to end";
  if (c.end == End::sigterm || c.end == End::sighup || c.end == End::sigint) {
    EXPECT_TRUE(output_.contains("Asked to end (SIG")) << output_.toStdString();
  }
  display.kill();
  display.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AppEnd,
    ::testing::Values(EndCase{"Sigterm", End::sigterm, false}, EndCase{"Sighup", End::sighup, false},
                      EndCase{"Sigint", End::sigint, false}, EndCase{"DisplayLost", End::displayLost, false},
                      // Pressed while the editor still loads the stored sets, then the window closed at once.
                      EndCase{"WindowClosedWhileLoading", End::windowClose, true},
                      EndCase{"SigtermWhileLoading", End::sigterm, true},
                      // Pressed while loading, then the display gone: Qt ends the process from
                      // inside its event loop, which cannot run again to carry on the load.
                      EndCase{"DisplayLostWhileLoading", End::displayLost, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
