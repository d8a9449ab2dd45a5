#pragma once

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QFuture>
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
  QCoro::Task<FileError> setStringListFrom(QString key, std::function<QStringList()> makeTexts);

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
  // True once a load has given up waiting for the folder, until the folder answers.
  static bool folderNotAnswering();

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
  QCoro::Task<FileError> store(QString key, ListTexts texts);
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
  QThreadPool fileThread;  // one thread
};
