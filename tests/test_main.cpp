#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "my_app.h"
#include "support/test_services.h"

namespace {

// Every test gets app services of its own, so nothing one test leaves in them reaches the next.
class ServicesPerTest final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { startTestServices(); }
  void OnTestEnd(const ::testing::TestInfo&) override { endTestServices(); }
};

}  // namespace

int main(int argc, char** argv) {
  // Every test process runs offscreen with a data folder of its own, so no test sees the
  // user's store or another test's.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  QTemporaryDir configHome;  // where Qt's own settings files would land; tests check none does
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  MyApp::applyTheme(app);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ServicesPerTest);
  return RUN_ALL_TESTS();
}
