// CTest labels: text_and_files

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/preferences_file_access.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/qt_printers.h"
#include "support/store_fixture.h"
#include "support/test_services.h"

namespace {

const QString kSaveError = QStringLiteral("Error saving preferences to disk: ");

// A temporary file that fails the way one on a full disk does: the write is taken into a buffer
// in full, and only `kept` bytes ever reach the real file beneath.
class FullDiskTempFile final : public PreferencesTempFile {
 public:
  struct Failure {
    qint64 kept;          // bytes that reach the file
    bool writeShort;      // the write itself owns up to the bytes it kept
    bool flushFails;      // the flush reports the full disk
    bool syncFails;       // the sync reports an I/O error
  };

  FullDiskTempFile(const QString& storeFile, Failure failure)
      : real_(DiskPreferencesFileAccess::saveFile(storeFile)), failure_(failure) {}

  bool open() override { return real_->open(); }
  qint64 write(const QByteArray& bytes) override {
    const qint64 kept = qMin<qint64>(failure_.kept, bytes.size());
    if (real_->write(bytes.left(kept)) != kept) return -1;
    return failure_.writeShort ? kept : bytes.size();
  }
  bool flush() override {
    if (failure_.flushFails) error_ = FileError::fromSystem(ENOSPC);
    return !failure_.flushFails && real_->flush();
  }
  bool sync() override {
    if (failure_.syncFails) error_ = FileError::fromSystem(EIO);
    return !failure_.syncFails && real_->sync();
  }
  qint64 sizeOnDisk() override { return real_->sizeOnDisk(); }
  // What a buffered QSaveFile does after a failed flush: it renames the short file over the store.
  bool commit() override { return real_->commit(); }
  void discard() override { real_->discard(); }
  QString errorString() const override { return error().text; }
  FileError error() const override { return error_.failed() ? error_ : real_->error(); }

 private:
  std::unique_ptr<PreferencesTempFile> real_;
  Failure failure_;
  FileError error_;
};

class PreferencesFileAccessTest : public StoreFixture {
 protected:
  QDateTime minutesAgo(int minutes) const { return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes); }
};

struct FullDiskCase {
  const char* name;
  FullDiskTempFile::Failure failure;
  FileError error;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class WriteOnAFullDisk : public PreferencesFileAccessTest, public ::testing::WithParamInterface<FullDiskCase> {};

// 200 texts of 40 letters each, and the store file that holds them beside a foreign member.
QStringList texts(char letter) { return QStringList(200, QString(40, QLatin1Char(letter))); }
QByteArray fileWith(const QStringList& list) {
  return R"({"other":"kept","pkrmapp.k":[")" + list.join(QStringLiteral("\",\"")).toUtf8() + "\"]}";
}

TEST_P(WriteOnAFullDisk, NeverReplacesTheStoreAndSaysWhy) {
  const FullDiskCase& c = GetParam();
  const QByteArray stored = fileWith(texts('a'));
  FileError error = c.error;
  error.text.replace(QStringLiteral("{size}"), QString::number(fileWith(texts('b')).size()));
  writeStoreFile(stored);
  bool failing = true;
  usePreferencesFileAccess(std::make_shared<DiskPreferencesFileAccess>([&](const QString& file) {
    return failing ? std::make_unique<FullDiskTempFile>(file, c.failure) : DiskPreferencesFileAccess::saveFile(file);
  }));
  ASSERT_EQ(awaitTask(loadList()).value.value_or(std::nullopt).value_or(QStringList()).size(), 200);

  ConsoleCapture console;
  const auto failed = awaitTask(saveList(texts('b')));
  EXPECT_EQ(failed.value, error);
  EXPECT_EQ(console.lines(), QStringList{kSaveError + error.text});
  EXPECT_EQ(storeFileBytes(), stored);
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{PreferencesStore::fileName});
  // The memory copy keeps the new list, and the next save that reaches the disk writes it.
  EXPECT_EQ(awaitTask(loadList()).value, std::optional<QStringList>(texts('b')));
  failing = false;
  EXPECT_EQ(awaitTask(saveList({QStringLiteral("later")})).value, FileError());
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"other":"kept","pkrmapp.k":["later"]})"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WriteOnAFullDisk,
    ::testing::Values(
        FullDiskCase{"BufferTakenFlushFails", {0, false, true, false}, FileError::fromSystem(ENOSPC)},
        FullDiskCase{"OnePageReachedFlushFails", {4096, false, true, false}, FileError::fromSystem(ENOSPC)},
        // A buffered file can report a flush that failed as done: only the size tells.
        FullDiskCase{"FlushSaysDoneButTheFileIsShort", {4096, false, false, false},
                     FileError::plain(QStringLiteral("Only 4096 of {size} bytes reached the disk."))},
        FullDiskCase{"WriteOwnsUpToAShortWrite", {100, true, false, false},
                     FileError::plain(QStringLiteral("Only 100 of {size} bytes could be written."))},
        FullDiskCase{"SyncFails", {1 << 20, false, false, true}, FileError::fromSystem(EIO)}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes the store folder unreachable for this process: as root, which may read anything, by
// acting as an ordinary user for a while.
class NoPermission {
 public:
  explicit NoPermission(const QString& folder) : folder_(QFile::encodeName(folder)) {
    ::chmod(folder_.constData(), 0);
    if (::geteuid() == 0) asNobody_ = ::seteuid(65534) == 0;
  }
  ~NoPermission() {
    if (asNobody_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
    ::chmod(folder_.constData(), 0700);
  }

 private:
  QByteArray folder_;
  bool asNobody_ = false;
};

struct UnreadableCase {
  const char* name;
  std::function<void(const QString& storeFile)> make;
  QString error;             // the store's own words, or
  int systemError = 0;       // the system's, in the language of the locale the test runs under
  bool unreachable = false;  // the folder is closed to the process while the store is read
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableStore : public PreferencesFileAccessTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableStore, IsAFailedLoadAndNeverWrittenOver) {
  const UnreadableCase& c = GetParam();
  ASSERT_TRUE(AppServices::current().appSupportFolder()->path().has_value());  // found once, and kept
  c.make(storeFile());
  const QFileInfo before(storeFile());
  {
    std::optional<NoPermission> closed;
    if (c.unreachable) closed.emplace(folder());
    const auto loaded = awaitTask(loadList());
    const auto saved = awaitTask(saveList({QStringLiteral("v")}));
    ASSERT_TRUE(loaded.finished && saved.finished);
    const QString reason = c.systemError ? qt_error_string(c.systemError) : c.error;
    EXPECT_EQ(loaded.errorText(), QStringLiteral("Could not read \"%1\": %2").arg(storeFile(), reason));
    EXPECT_TRUE(saved.failed());
  }
  const QFileInfo after(storeFile());
  EXPECT_EQ(after.isSymLink(), before.isSymLink());
  EXPECT_EQ(after.isDir(), before.isDir());
  if (before.isFile()) {
    EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.k":["kept"]})"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnreadableStore,
    ::testing::Values(
        UnreadableCase{"Folder", [](const QString& f) { QDir().mkpath(f); },
                       QStringLiteral("It is a folder, not a regular file.")},
        // Opening a FIFO to read would wait for a writer for good.
        UnreadableCase{"Fifo", [](const QString& f) { ::mkfifo(QFile::encodeName(f).constData(), 0600); },
                       QStringLiteral("It is a FIFO, not a regular file.")},
        UnreadableCase{"SymlinkLoop", [](const QString& f) { QFile::link(f, f); }, {}, ELOOP},
        UnreadableCase{"NoPermission",
                       [](const QString& f) {
                         QFile file(f);
                         file.open(QIODevice::WriteOnly);
                         file.write(R"({"pkrmapp.k":["kept"]})");
                       },
                       {}, EACCES, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder the process may not enter: the cause comes from the system's code, whatever its words
// (a rename there once read as "source missing").
TEST_F(PreferencesFileAccessTest, AFolderWithoutPermissionIsSaidToBeOneByItsCode) {
  writeStoreFile(R"({"pkrmapp.k":["kept"]})");
  DiskPreferencesFileAccess disk;
  FileError renamed;
  FileError written;
  {
    const NoPermission closed(folder());
    renamed = disk.rename(storeFile(), folder() + QStringLiteral("/退避先.json"));
    written = disk.write(storeFile(), "{}");
  }
  EXPECT_EQ(renamed.cause, FileError::Cause::noPermission) << renamed.text.toStdString();
  EXPECT_EQ(written.cause, FileError::Cause::noPermission) << written.text.toStdString();
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.k":["kept"]})"));
}

// Records on which thread the store asks for the sweep.
class SweepWatch final : public PreferencesFileAccess {
 public:
  Read read(const QString& path) override { return disk.read(path); }
  FileError write(const QString& path, const QByteArray& bytes) override { return disk.write(path, bytes); }
  void sweepLeftovers(const QString& storeFile) override {
    sweptOn = QThread::currentThread();
    disk.sweepLeftovers(storeFile);
  }
  DiskPreferencesFileAccess disk;
  std::atomic<QThread*> sweptOn = nullptr;
};

TEST_F(PreferencesFileAccessTest, TheSweepRemovesOnlyTheAppsOwnOldTemporaryFilesOffTheUiThread) {
  QDir().mkpath(folder());
  const auto make = [&](const QString& name, QDateTime modified) {
    QFile file(folder() + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ホストのファイル");
    file.flush();  // before the time is set, or the close would write and touch it again
    file.setFileTime(modified, QFileDevice::FileModificationTime);
    return file.fileName();
  };
  const QString ours = QFileInfo(DiskPreferencesFileAccess::tempName(storeFile())).fileName();
  ASSERT_TRUE(DiskPreferencesFileAccess::isTempName(storeFile(), ours)) << ours.toStdString();
  const QString old = make(ours, minutesAgo(2));
  const QString oldTarget = make(QStringLiteral("忘年会 メモ.txt"), minutesAgo(2 * 24 * 60));
  const QString store = QString::fromLatin1(PreferencesStore::fileName);
  const QStringList kept{
      // The host's own files, however old, and names the app itself gave before it marked them.
      make(store + QStringLiteral(".backup"), minutesAgo(2 * 24 * 60)),
      make(store + QStringLiteral(".laptop"), minutesAgo(2 * 24 * 60)),
      make(store + QStringLiteral(".bak"), minutesAgo(2 * 24 * 60)),
      make(store + QStringLiteral(".aBcDeF"), minutesAgo(2)),
      // A write going on now.
      make(QFileInfo(DiskPreferencesFileAccess::tempName(storeFile())).fileName(), QDateTime::currentDateTimeUtc()),
      // Almost the app's names.
      make(store + QStringLiteral(".~pkrm-unsaved-0123456"), minutesAgo(2)),
      make(store + QStringLiteral(".~pkrm-unsaved-0123456789"), minutesAgo(2)),
      make(store + QStringLiteral(".~pkrm-unsaved-0123456G"), minutesAgo(2)),
      make(QStringLiteral("X") + ours, minutesAgo(2)),
      oldTarget,
  };
  // A link of the app's very name is the host's doing: neither it nor what it points to goes.
  const QString link = folder() + QLatin1Char('/') + QFileInfo(DiskPreferencesFileAccess::tempName(storeFile())).fileName();
  ASSERT_TRUE(QFile::link(oldTarget, link));
  const QString folderOfOurName = QFileInfo(DiskPreferencesFileAccess::tempName(storeFile())).fileName();
  QDir(folder()).mkdir(folderOfOurName);
  writeStoreFile(R"({"pkrmapp.k":["x"]})");

  // A read sweeps nothing: the sweep is the start-up's.
  ConsoleCapture console;
  EXPECT_EQ(awaitTask(loadList()).value, std::optional<QStringList>(QStringList{"x"}));
  EXPECT_TRUE(QFileInfo::exists(old));

  const auto watch = std::make_shared<SweepWatch>();
  usePreferencesFileAccess(watch);
  PreferencesStore::sweepLeftovers();
  PreferencesStore::waitForWrites();
  EXPECT_NE(watch->sweptOn.load(), nullptr);
  EXPECT_NE(watch->sweptOn.load(), QThread::currentThread());
  EXPECT_EQ(console.lines(), QStringList{QStringLiteral("Removed a leftover temporary preferences file: ") + old});
  EXPECT_FALSE(QFileInfo::exists(old));
  for (const QString& file : kept) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo(folder() + QLatin1Char('/') + folderOfOurName).isDir());
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.k":["x"]})"));
}

}  // namespace
