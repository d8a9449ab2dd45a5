#pragma once

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/files/file_error.h"
#include "platform/store/store_content.h"
#include "platform/store/store_journal.h"

class PreferencesStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store file is there but could not be read from the disk.
class StoreFileUnreadable : public PreferencesStoreError {
 public:
  using PreferencesStoreError::PreferencesStoreError;
};

// The store's folder did not answer within PreferencesStore::folderAnswerWithin: a network home
// or a mounted folder that hangs. Nothing was read or written.
class StoreFolderNotAnswering : public PreferencesStoreError {
 public:
  using PreferencesStoreError::PreferencesStoreError;
};

// The store file was read but does not hold what the store writes.
class StoreFileMalformed : public PreferencesStoreError {
 public:
  using PreferencesStoreError::PreferencesStoreError;
};

// The per-user key-value store: one JSON object in one file in the application-support folder.
// There is one store object per run of the app's services, made by the first request; from then
// on every read is answered from its copy in memory, and every change rewrites the whole file.

class AppServices;
struct PreferencesStoreState;
struct StoreMaking;
struct ListTexts;
class StoreFolder;

class PreferencesStore {
 public:
  static constexpr auto keyPrefix = store_content::keyPrefix;
  static constexpr auto fileName = "pikarimo_preferences.json";

  // The store object, made at the first request by reading the store file. Requests that come
  // while it is being made wait and are answered in the order they came. A failed making is not
  // kept, so the next request reads the file again.
  static QCoro::Task<PreferencesStore*> instance();

  // The list of texts under `key`; nothing when the key is absent. Fails with PreferencesStoreError
  // when the value is not a list of texts. A list whose texts a save is still making is waited
  // for, so a read asked for after a save sees it. The copy shares its data, so it costs nothing.
  QCoro::Task<std::optional<QStringList>> getStringList(QString key) const;

  // Replaces the value in memory before returning to the caller, then writes the whole store to
  // its file. The task ends when the write has ended and delivers why it failed, or no error when
  // the file was written; a failure is also reported on the debug console, never thrown.
  QCoro::Task<FileError> setStringList(QString key, QStringList value);
  // The same for a list whose texts `makeTexts` makes on a worker thread of the store's, one save
  // after another, so that a long list costs the UI thread nothing. Reads asked for from now on
  // wait for the texts, and the file thread writes them after the writes asked for before. Should
  // making them fail, the file keeps its list and the task delivers why.
  // `kept`, when given, is the journal's number of the change this list holds (keep()): once the
  // file holds it, the journal lets go of it.
  QCoro::Task<FileError> setStringListFrom(QString key, std::function<QStringList()> makeTexts,
                                           std::optional<qint64> kept = std::nullopt);

  // Keeps a change the host confirmed in the journal beside the store file, on the disk, before
  // anything else of it happens: a process that dies before the store file holds it applies it at
  // its next start. Never waits for the store's load or its writes. Its number comes back, or why
  // it could not be kept (the change is then kept only once the store file is written).
  struct Keeping {
    std::optional<qint64> seq;  // its number at once; none when there is no journal
    QCoro::Task<StoreJournal::Appended> onDisk;  // ends once it is on the disk, or why not
  };
  static Keeping keep(JournalChange change);
  // A kept change that will not be stored after all (the host was told so).
  static void forget(qint64 kept);
  // Opens the journal off the UI thread once the store is open, so that the first change kept
  // does not wait for the folder; the app asks for it at start-up.
  static void openJournalWhenOpen();

  // While the check for a running copy is still out, the store stays shut: no read, no write, no
  // journal. Shut from now until open() or shutForGood() (another copy holds the store).
  static void waitForTheCheck();
  static void open();
  static void shutForGood();
  // Shut for good because another copy holds the store: a set registered here meanwhile (an
  // append to a list) goes to that copy through `toRunningCopy`, true once it is kept there.
  static void handOver(std::function<bool(const QString& text)> toRunningCopy);

  // The services of the running app that the store works with: its state, its workers, the folder
  // lookup and the file access. The store is reached through SharedPreferencesUtil's operations,
  // which take nothing, so it finds the services of the run here: the one place outside main and
  // the tests that does.
  static AppServices& services();

  // The one thread that reads, writes and renames the store file, in the order asked for.
  static QThreadPool& fileThread();

  // Removes what writes killed half-way left beside the store file, on the file thread ahead of any
  // read or write; the app asks for it once, at start-up.
  static void sweepLeftovers();

  // Blocks until every write asked for so far has reached the disk.
  static void waitForWrites();

  // The store file's full path once the file thread has found its folder; nothing before that or
  // when there is none. Touches no disk, so it never waits.
  static std::optional<QString> filePath();

  // How long a load waits for the store's folder to answer its first look (the folder is found,
  // and made when missing, on the file thread) before it fails with StoreFolderNotAnswering. The
  // file thread goes on waiting, and a later load finds the folder once it answers.
  static constexpr std::chrono::milliseconds folderAnswerWithin{5000};
  // How long a load or a confirmed change waits for the check for a running copy (which looks in
  // the same folder, several times) before it gives up the same way.
  static constexpr std::chrono::milliseconds checkWithin{15000};
  // True once a load has given up waiting for the folder, until the folder answers.
  static bool folderNotAnswering();
  // Whether the store is open (the check for a running copy let this copy in), within the bound of
  // checkWithin on the app's clock; false when it is shut for good or the check is still out.
  static QCoro::Task<bool> opened();

  struct SetAside {
    QString file;     // the store file, when its place is known
    QString movedTo;  // where it went; empty when it was not moved
    FileError error;  // why it was not moved; no error when it was
  };
  // For a store file that cannot be read: gives it the name
  // "pikarimo_preferences.broken-YYYYMMDD-HHMMSS.json" (local time `now`) in its own folder,
  // never over an existing file, after every write asked for before; then the store starts
  // empty. Nothing is deleted, and a failed rename changes nothing. The console says which.
  static QCoro::Task<SetAside> setAsideUnreadableFile(QDateTime now);
  // The name the unreadable file gets: attempt 1 is the plain name, later ones count on.
  static QString setAsideName(const QDateTime& now, int attempt);

 private:
  explicit PreferencesStore(StoreContent content);
  static void prepareJournal();
  QCoro::Task<FileError> store(QString key, ListTexts texts, std::optional<qint64> kept);
  static QCoro::Task<StoreJournal::Appended> writeKept(std::shared_ptr<StoreJournal> journal, qint64 seq, JournalChange change);
  // Writes the lists that the journal's leftover changes changed.
  void writeReplayed(const QStringList& keys);
  // An empty store in place of the one in use, which stays alive for whoever still holds it.
  static void startEmpty(PreferencesStoreState& state);
  friend struct StoreMaking;

  // What reads are answered from, on the UI thread: every list, made or still being made.
  QHash<QString, QFuture<QStringList>> lists_;
  QSet<QString> otherKeys_;
  // The file's whole object, foreign members included. Only the file thread touches it, so a save
  // changes and encodes it there, in the order the saves were asked for.
  std::shared_ptr<nlohmann::ordered_json> fileObject_;
};

// What the store keeps for one run of the app's services, which own it and drain its file thread
// before they end. Work still under way holds it weakly and ends quietly once it is gone.
struct PreferencesStoreState {
  PreferencesStoreState();
  ~PreferencesStoreState();

  std::unique_ptr<PreferencesStore> store;
  std::shared_ptr<StoreMaking> making;
  // Stores replaced by an empty one stay alive for callers still holding them.
  std::vector<std::unique_ptr<PreferencesStore>> retired;
  // Where the store file lies, found by the file thread; remade when the services' lookup changes.
  std::shared_ptr<StoreFolder> folder;
  // The confirmed changes not yet in the store file, beside it; made with the folder.
  std::shared_ptr<StoreJournal> journal;
  QThreadPool fileThread;     // one thread
  QThreadPool journalThread;  // one thread: a change is kept while the file thread reads or writes
  // Open unless the check for a running copy is still out (waitForTheCheck).
  QFuture<void> gate;
  std::shared_ptr<QPromise<void>> opening;
  bool shut = false;
  std::function<bool(const QString& text)> toRunningCopy;
  bool gaveUpOnGate = false;
  bool sweepAsked = false;
  bool journalAsked = false;
};
