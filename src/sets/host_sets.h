#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

#include "model/photo_model.h"
#include "platform/files/file_error.h"
#include "sets/set_change.h"
#include "sets/store_messages.h"
#include "sets/transfer/set_read_in.h"
#include "sets/transfer/set_write_out.h"

class AppServices;
class QThreadPool;

// The host's sets: every operation a screen asks of them, with its failures as values to show.
// The sets live in the preferences store beneath (through SharedPreferencesUtil); screens and
// widgets reach them only here, handed in through their AppContext.
class HostSets {
 public:
  // The operations that need no worker of the services are static: a save carried on while the
  // app ends may outlive the screens and this object.
  explicit HostSets(AppServices& services);
  // Waits for the lists of sets still being freed.
  ~HostSets();

  // Every stored set, or why they could not be loaded.
  struct Listing {
    std::optional<QList<PhotoModelPtr>> sets;  // nullopt when the load failed
    std::exception_ptr failure;                // why, with the system's words for the console
    store_messages::LoadProblem problem = store_messages::LoadProblem::Other;
  };
  static QCoro::Task<Listing> list();

  // Stores `sets`, as they are at the call, in place of the whole stored list: a new set appended,
  // an edited one replaced, a deleted one left out. A list asked for after the call sees them,
  // before the file is written; the task ends with the write and delivers why it failed.
  // A change the host confirmed, as keep() numbered it.
  struct Kept {
    std::optional<qint64> seq;  // its number in the store's journal; none when there is none
  };
  enum class OnDisk {
    kept,        // the change is on the disk, in the journal
    notKept,     // the console says why; it is kept once the store file is written
    handedOver,  // another copy of the app holds the store, and the change went there
  };
  struct Keeping {
    Kept kept;
    QCoro::Task<OnDisk> onDisk;
  };
  // `kept` is the confirmed change the list holds, when it holds one.
  static QCoro::Task<FileError> store(const QList<PhotoModelPtr>& sets, Kept kept);

  // Keeps a change the host confirmed on the disk, in the store's journal, before anything else of
  // it happens and without waiting for the stored sets' load: should the app end before the store
  // file holds the change, its next start applies it. When it cannot be kept, the console says
  // why, and the change is kept once the store file is written.
  // Its number comes at once, so the store may take the change before the journal's write ends;
  // show the change as done only once `onDisk` has ended.
  static Keeping keep(SetChange change);
  // A kept change that will not be stored after all, because the host was told so.
  static void forget(const Kept& kept);
  // A set that a later launch registered and handed over to this copy: kept, then stored at the
  // end of the list. True once it is kept on the disk.
  static QCoro::Task<bool> takeHandedOver(QString setText);

  // A save the host asked for, held from the press until its write has ended: however the app is
  // asked to end, it finishes the held saves first.
  using SaveHold = std::shared_ptr<void>;
  static SaveHold holdSave();
  // True while the app ends without its window (the display lost): a save goes on, shows nothing.
  static bool endingWithoutWindow();

  // Sets an unreadable store file aside under a dated name beside it; the sets then start empty.
  static QCoro::Task<store_messages::SetAside> setAsideBroken();
  // The store file's full path for a message, once it is known.
  static std::optional<QString> storeFile();

  // A set folder written out on another computer, read off the UI thread: its set, or why not.
  QCoro::Task<set_read_in::Outcome> readFolder(QString folder);
  // What became of a set read in: added to the end of the stored list, or not, and why.
  struct Added {
    std::exception_ptr notLoaded;  // the stored sets could not be loaded: nothing was written
    store_messages::LoadProblem problem = store_messages::LoadProblem::Other;
    // The write of the list with the set at its end, when it was asked for.
    std::optional<QCoro::Task<FileError>> writing;
  };
  static QCoro::Task<Added> add(PhotoModel set);

  // A write-out of `set` into a new folder under `destination`, not yet started.
  std::shared_ptr<set_write_out::Job> writeOutJob(PhotoModel set, QString destination) const;
  // The thread write-outs run on, one after another.
  QThreadPool& writeOuts() const;
  // The pace of the write-outs started from now on; none is the disk's own.
  void setWriteOutPace(set_write_out::Pace pace) { writeOutPace_ = std::move(pace); }

  // The set's missing photos found by their file names under `folder`, off the UI thread.
  struct Relinks {
    QHash<QString, QString> newPaths;  // a missing path to the file found for it
    int notFound = 0;
    bool cutShort = false;  // the search stopped at its limits before it had looked everywhere
  };
  QCoro::Task<Relinks> findMoved(QString folder, QStringList missing);

  // Lets go of a list of sets on a worker thread of its own: a thousand sets hold tens of
  // thousands of texts, and freeing them on the UI thread would hold it up for milliseconds.
  void release(std::optional<QList<PhotoModelPtr>> sets);

 private:
  static QCoro::Task<> storeHandedOver(PhotoModel set, Kept kept, SaveHold hold);

  AppServices& services_;
  std::unique_ptr<QThreadPool> releases_;
  set_write_out::Pace writeOutPace_;
};
