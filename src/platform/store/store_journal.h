#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/files/file_error.h"

class JournalFile;
class StoreFolder;
struct StoreContent;

// A change the host confirmed to one list of texts of the store, kept as the journal keeps it.
struct JournalChange {
  enum class Op { append, replace, remove };
  // What a replace or a remove does when the list no longer has `index`: what the live change
  // would have done then.
  enum class IfGone { drop, append, nothing };

  QString key;
  Op op = Op::append;
  int index = -1;
  QString text;  // the new text of an append or a replace
  IfGone ifGone = IfGone::drop;
};

// The host's confirmed changes, each on the disk a moment after the host confirmed it and before
// the app shows it as done, kept until the store file holds them. The store file itself is
// written whole and renamed over, which over a large store or a slow folder takes seconds: a
// crash, a power cut or a lost display within them would otherwise lose a change the host was
// told was saved.
//
// One record per line, each with a checksum. Before the store writes a file that holds journaled
// changes, the journal notes which ones, with a hash of the file's bytes; at the next start,
// the records that the store file on the disk does not hold yet are applied to it in order, so a
// change is applied exactly once whichever moment the process died at. Once the file holds every
// change, the journal is emptied.
//
// Every member is safe to call from any thread; reserve(), noteHeld() and abandon() never touch
// the disk and are the UI thread's; the others are the store's worker threads' (the first use
// opens the file, which needs the store's folder).
class StoreJournal {
 public:
  static constexpr auto fileName = "pikarimo_preferences.journal";
  // Far beyond what an evening's changes take: a larger file is not one the app wrote.
  static constexpr qint64 maxBytes = qint64(256) << 20;

  explicit StoreJournal(std::shared_ptr<StoreFolder> folder);
  ~StoreJournal();
  StoreJournal(const StoreJournal&) = delete;
  StoreJournal& operator=(const StoreJournal&) = delete;

  const std::shared_ptr<StoreFolder>& folder() const { return folder_; }

  // A number for a change about to be kept, at once and without touching the disk, so that the
  // store may hold the change before the journal's write of it has ended.
  qint64 reserve();
  // Adds the change under its number and waits until it is on the disk: the number, or why it
  // could not be kept.
  struct Appended {
    std::optional<qint64> seq;
    FileError error;
    bool handedOver = false;  // kept by the running copy of the app instead (PreferencesStore::handOver)
  };
  Appended append(qint64 seq, const JournalChange& change);
  // The same at once, on the calling thread (the UI thread), when that cannot wait long: the file
  // is open, nothing else is writing to it, and its last write took at most quickWriteMs. Nothing
  // otherwise: then append() on the journal's own thread.
  std::optional<Appended> tryAppendNow(qint64 seq, const JournalChange& change);
  static constexpr qint64 quickWriteMs = 20;
  // Opens (and makes) the file ahead of the first change, so that the first one is quick too.
  void open();
  // A kept change that will never be stored (the host was told so): the journal forgets it.
  void cancel(qint64 seq);
  // A number reserved for a change that never reaches the journal.
  void abandon(qint64 seq);

  // The changes the store's copy in memory holds from now on, `seq` among them when given: the
  // next write of the store file holds exactly these.
  std::vector<qint64> noteHeld(std::optional<qint64> seq = std::nullopt);
  // Around a write of the store file: first the note of what `bytes` hold, then the outcome.
  void beforeWrite(const std::vector<qint64>& held, const QByteArray& bytes);
  void afterWrite(const std::vector<qint64>& held, bool written);

  // Applies the changes left by an earlier run that `storeBytes` (the store file's bytes, decoded
  // into `content`) does not hold yet, in order; what was applied is then held by the store's
  // copy. The keys whose lists changed come back, to be written.
  QStringList replayOnto(StoreContent& content, const QByteArray& storeBytes);

 private:
  struct Leftover;
  // Opens the file, reading what an earlier run left, at the first call; with `create`, also
  // makes a missing file (the first change kept). True when the journal can be written.
  bool openLocked(bool create);
  Appended appendLocked(qint64 seq, const JournalChange& change);
  FileError appendLineLocked(const QByteArray& payload);
  void cancelLocked(qint64 seq);
  void emptyIfDoneLocked();

  std::shared_ptr<StoreFolder> folder_;
  // The file and what was read of it are the journal's threads' own, under io_, which may be held
  // for as long as the disk takes; the numbers below are under mutex_, which never waits on the
  // disk, so the UI thread may take it. Taken in that order.
  std::mutex io_;
  std::mutex mutex_;
  bool tried_ = false;     // the file was looked for
  bool missing_ = false;   // and was not there
  std::unique_ptr<JournalFile> file_;
  qint64 size_ = 0;
  std::atomic<qint64> lastWriteMs_ = 0;
  qint64 runTag_;
  qint64 nextSeq_ = 1;
  QSet<qint64> outstanding_;  // numbered, and neither written to the store file nor cancelled
  QSet<qint64> held_;         // in the store's copy in memory
  QSet<qint64> inFlight_;     // numbered, and not yet written to the journal
  QSet<qint64> abandoned_;    // given up while in flight: never to be applied
  std::unique_ptr<Leftover> leftover_;
};
