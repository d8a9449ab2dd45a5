#pragma once

#include "platform/system/app_context.h"

// Each test runs with app services of its own, made before the test and ended after it, with the
// application-support folder and the store's file access registered as at start-up.
void startTestServices();
void endTestServices();

// Ends the running test's services and makes new ones, as the next start of the app would: the
// store reads its file again. The test's fakes stay in place.
void restartAppServices();

// What the screens, widgets and states a test makes are handed: the running test's services, with
// the fakes the test put in place.
AppContext testContext();
