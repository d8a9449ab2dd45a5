#pragma once

#include <memory>

#include "platform/images/image_loader.h"
#include "platform/system/app_context.h"
#include "platform/system/app_services.h"

class AppSupportFolder;
class AudioService;
class Clock;
class FileDialog;
class FileExistence;
class PreferencesFileAccess;

// Each test runs with app services of its own, made before the test and ended after it, with the
// application-support folder and the store's file access registered as at start-up.
void startTestServices();
void endTestServices();

// Ends the running test's services and makes new ones, as the next start of the app would: the
// store reads its file again. The fakes the test put in place stay in place; `setup` makes the
// new services (a decoder of the test's, shorter bounds on their end).
void restartAppServices(AppServices::Setup setup = {});

// What the screens, widgets and states a test makes are handed: the running test's services, with
// the fakes the test put in place.
AppContext testContext();

// Put a fake in place of a real service, in the running test's services and in those a restart
// makes; nullptr puts the real one back (for the folder and the file access: none at all).
void useClock(Clock* clock);
void useAudio(AudioService* audio);
void useFileDialog(FileDialog* dialog);
void useFileExistence(std::shared_ptr<const FileExistence> existence);
void useAppSupportFolder(std::shared_ptr<AppSupportFolder> folder);
void usePreferencesFileAccess(std::shared_ptr<PreferencesFileAccess> access);
