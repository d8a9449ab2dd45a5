#include "support/test_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <memory>
#include <vector>

#include "platform/images/image_loader.h"
#include "platform/store/app_support_folder.h"
#include "platform/store/preferences_file_access.h"
#include "platform/system/app_services.h"
#include "sets/host_sets.h"

namespace {

std::unique_ptr<AppServices>& testServices() {
  static std::unique_ptr<AppServices> services;
  return services;
}

std::unique_ptr<HostSets>& testSets() {
  static std::unique_ptr<HostSets> sets;
  return sets;
}

// The sets of services a test restarted: screens made before the restart still hold them.
std::vector<std::unique_ptr<HostSets>>& retiredSets() {
  static std::vector<std::unique_ptr<HostSets>> retired;
  return retired;
}

// What the test put in place of the real services; a restart puts the same in place again.
struct Fakes {
  Clock* clock = nullptr;
  AudioService* audio = nullptr;
  FileDialog* fileDialog = nullptr;
  std::shared_ptr<const FileExistence> fileExistence;
  std::shared_ptr<AppSupportFolder> appSupportFolder;
  std::shared_ptr<PreferencesFileAccess> preferencesFileAccess;
  bool folderReplaced = false;
  bool accessReplaced = false;
};

Fakes& fakes() {
  static Fakes f;
  return f;
}

void makeServices(AppServices::Setup setup) {
  testServices() = std::make_unique<AppServices>(std::move(setup));
  AppServices& s = *testServices();
  testSets() = std::make_unique<HostSets>(s);
  const Fakes& f = fakes();
  s.setClock(f.clock);
  s.setAudio(f.audio);
  s.setFileDialog(f.fileDialog);
  s.setFileExistence(f.fileExistence);
  if (f.folderReplaced) s.setAppSupportFolder(f.appSupportFolder);
  else s.registerAppSupportFolder();
  if (f.accessReplaced) s.setPreferencesFileAccess(f.preferencesFileAccess);
  else s.registerPreferencesFileAccess();
}

// Decodes a test left queued or running finish, and their callers resume, while the services are
// still there: ending the services drops queued decodes, and a caller waiting for one would never
// resume. A decode stuck on a hung file is given up after a while.
void settleLoads() {
  if (!testServices()) return;
  const ImageLoader& loader = testServices()->imageLoader();
  const QDeadlineTimer deadline(2000);
  while (!loader.isIdle() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
}

}  // namespace

AppContext testContext() { return AppContext(*testServices(), *testSets()); }

void startTestServices() {
  fakes() = {};
  makeServices({});
}

void endTestServices() {
  settleLoads();
  testSets().reset();
  retiredSets().clear();
  testServices().reset();
}

void restartAppServices(AppServices::Setup setup) {
  if (testSets()) retiredSets().push_back(std::move(testSets()));
  testServices().reset();
  makeServices(std::move(setup));
}

void useClock(Clock* clock) {
  fakes().clock = clock;
  if (testServices()) testServices()->setClock(clock);
}

void useAudio(AudioService* audio) {
  fakes().audio = audio;
  if (testServices()) testServices()->setAudio(audio);
}

void useFileDialog(FileDialog* dialog) {
  fakes().fileDialog = dialog;
  if (testServices()) testServices()->setFileDialog(dialog);
}

void useFileExistence(std::shared_ptr<const FileExistence> existence) {
  fakes().fileExistence = existence;
  if (testServices()) testServices()->setFileExistence(std::move(existence));
}

void useAppSupportFolder(std::shared_ptr<AppSupportFolder> folder) {
  fakes().appSupportFolder = folder;
  fakes().folderReplaced = true;
  if (testServices()) testServices()->setAppSupportFolder(std::move(folder));
}

void usePreferencesFileAccess(std::shared_ptr<PreferencesFileAccess> access) {
  fakes().preferencesFileAccess = access;
  fakes().accessReplaced = true;
  if (testServices()) testServices()->setPreferencesFileAccess(std::move(access));
}
