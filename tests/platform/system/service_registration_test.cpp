/*
 * Checks that AppServices::registerEach runs its named steps in order and contains a failure: the
 * middle of three steps throws, the third still runs, and the console gets one line with the
 * step's name and the exception's text.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/system/app_services.h"
#include "support/console_capture.h"

namespace {

TEST(ServiceRegistry, AFailingRegistrationWritesOneLineAndStartUpGoesOn) {
  ConsoleCapture console;
  QStringList ran;
  AppServices::registerEach({
      {QStringLiteral("file dialog"), [&] { ran << "dialog"; }},
      {QStringLiteral("application-support folder"),
       [&] {
         ran << "folder";
         throw std::runtime_error("no known folder");
       }},
      {QStringLiteral("preferences store"), [&] { ran << "store"; }},
  });
  EXPECT_EQ(ran, (QStringList{"dialog", "folder", "store"}));
  EXPECT_EQ(console.lines(),
            QStringList{QStringLiteral("Failed to register application-support folder: no known folder")});
}

}  // namespace
