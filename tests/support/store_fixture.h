#pragma once

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "platform/store/app_support_folder.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "support/fake_app_support_system.h"
#include "support/gated_file_access.h"
#include "support/test_services.h"

// The list under `key`, and a save of it, through the store as the app reaches it.
inline QCoro::Task<std::optional<QStringList>> loadList(QString key = QStringLiteral("k")) {
  const PreferencesStore* store = co_await PreferencesStore::instance();
  auto reading = store->getStringList(key);
  co_return co_await std::move(reading);
}

inline QCoro::Task<FileError> saveList(QStringList value, QString key = QStringLiteral("k")) {
  PreferencesStore* store = co_await PreferencesStore::instance();
  auto saving = store->setStringList(key, std::move(value));
  co_return co_await std::move(saving);
}

// A store of its own for every test: the test's own services, an application-support folder in a
// temporary folder, and the real disk behind gates that stand open unless the test closes them.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    system->knownFolder = {AppSupportSystem::KnownFolderStatus::ok, 0, dataHome.path()};
    system->setNames(QStringLiteral("Pikarimo"), QStringLiteral("StoreTest"));
    useAppSupportFolder(std::make_shared<AppSupportFolder>(system));
    usePreferencesFileAccess(files);
  }

  // The test's services end after it and wait for its writes, so the gates must stand open.
  void TearDown() override {
    system->folderGate->open();
    files->readGate.open();
    files->writeGate.open();
  }

 public:
  QString folder() const { return dataHome.path() + QStringLiteral("/Pikarimo/StoreTest"); }
  QString storeFile() const { return folder() + QLatin1Char('/') + QString::fromLatin1(PreferencesStore::fileName); }

  void writeStoreFile(const QByteArray& bytes) const {
    QDir().mkpath(folder());
    QFile file(storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // The file's bytes; a null array when there is no file.
  QByteArray storeFileBytes() const {
    QFile file(storeFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    return bytes.isNull() ? QByteArray("") : bytes;
  }

  QTemporaryDir dataHome;
  std::shared_ptr<FakeAppSupportSystem> system = std::make_shared<FakeAppSupportSystem>();
  std::shared_ptr<GatedFileAccess> files = std::make_shared<GatedFileAccess>();
};
