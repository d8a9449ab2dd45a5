/*
 * Keeps confirmed changes in a file of checksummed lines until the store file holds them, and
 * applies those an earlier run left behind. A change gets a number from reserve, is written by
 * append, is gathered by noteHeld for a store write, and is settled by afterWrite; once nothing is
 * outstanding the file is emptied. The first successful opening reads old records into leftover_,
 * which replayOnto applies once. io_ guards the file and mutex_ the sets of numbers; where both
 * are held, io_ is taken first. Methods ending in Locked expect io_ held and mutex_ free.
 */
#include "platform/store/store_journal.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>

#include "platform/store/journal_file.h"
#include "platform/store/json_text.h"
#include "platform/store/store_content.h"
#include "platform/store/store_folder.h"
#include "platform/system/debug_console.h"

using nlohmann::ordered_json;

namespace {

constexpr int kChecksumLength = 16;

// Keeps the first 16 of the 64 hex digits, enough to notice a torn or altered line. read() cuts
// lines at this same length, so changing it makes existing journals unreadable.
QByteArray checksum(const QByteArray& payload) {
  return QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex().left(kChecksumLength);
}

// Which store file a note names: its bytes' hash, for identity only.
QByteArray storeHash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

// These words are stored in the file and take() compares against them, so both places must change
// together; a record with an unknown op is refused.
const char* opName(JournalChange::Op op) {
  switch (op) {
    case JournalChange::Op::append: return "append";
    case JournalChange::Op::replace: return "replace";
    case JournalChange::Op::remove: return "remove";
  }
  return "append";
}

const char* ifGoneName(JournalChange::IfGone ifGone) {
  switch (ifGone) {
    case JournalChange::IfGone::drop: return "drop";
    case JournalChange::IfGone::append: return "append";
    case JournalChange::IfGone::nothing: return "nothing";
  }
  return "drop";
}

// read() splits the file at each newline, so the encoded text must not hold a raw one; JSON
// escapes those inside strings.
QByteArray payloadOf(const ordered_json& value) { return QByteArray::fromStdString(json_text::encode(value)); }

// The path of the journal beside the store file, with the store file's own separators.
QString journalPath(const QString& storeFile) {
  // For "/a/b.json" the cut is 2 and left(3) gives "/a/". With no separator both searches give -1,
  // and left(0) leaves the bare journal name.
  const qsizetype cut = std::max(storeFile.lastIndexOf(QLatin1Char('/')), storeFile.lastIndexOf(QLatin1Char('\\')));
  return storeFile.left(cut + 1) + QString::fromLatin1(StoreJournal::fileName);
}

}  // namespace

// What the file held when it was opened: changes in the order they were written, numbers cancelled
// later, and notes of store writes. Until replayed is true, emptyIfDoneLocked leaves the file
// alone.
struct StoreJournal::Leftover {
  struct Change {
    qint64 seq = 0;
    JournalChange change;
  };
  std::vector<Change> changes;
  QSet<qint64> cancelled;
  struct Note {
    QSet<qint64> held;
    QByteArray hash;
  };
  std::vector<Note> notes;
  bool replayed = false;

  // One record's payload; false when it is not one the journal writes.
  bool take(const QByteArray& payload) {
    ordered_json record;
    try {
      record = json_text::decode(std::string_view(payload.constData(), size_t(payload.size())));
      if (!record.is_object()) return false;
      // The members tell the three kinds of record apart. A note has no "seq", so it must be
      // recognised before at("seq"), which would throw and make the record count as damaged.
      if (record.contains("stored")) {
        Note note;
        for (const ordered_json& seq : record.at("stored")) note.held.insert(seq.get<qint64>());
        note.hash = QByteArray::fromStdString(record.at("hash").get<std::string>());
        notes.push_back(std::move(note));
        return true;
      }
      const qint64 seq = record.at("seq").get<qint64>();
      if (record.value("cancel", false)) {
        cancelled.insert(seq);
        return true;
      }
      Change change{seq, {}};
      change.change.key = json_text::fromUtf8(record.at("key").get<std::string>());
      const std::string op = record.at("op").get<std::string>();
      if (op == "append") change.change.op = JournalChange::Op::append;
      else if (op == "replace") change.change.op = JournalChange::Op::replace;
      else if (op == "remove") change.change.op = JournalChange::Op::remove;
      else return false;
      // A missing index, text or ifGone falls back to its default, but one of the wrong type
      // throws, and the whole record is refused.
      change.change.index = record.value("index", -1);
      change.change.text = json_text::fromUtf8(record.value("text", std::string()));
      const std::string ifGone = record.value("ifGone", std::string("drop"));
      change.change.ifGone = ifGone == "append"    ? JournalChange::IfGone::append
                             : ifGone == "nothing" ? JournalChange::IfGone::nothing
                                                   : JournalChange::IfGone::drop;
      changes.push_back(std::move(change));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // Reads every whole record of `bytes`; the length of the part that holds them comes back.
  qint64 read(const QByteArray& bytes) {
    // `at` always stands just behind the last good record. With good lines of 50 and 60 bytes and
    // then 20 bytes without a newline, 110 comes back and openLocked cuts the file there.
    qint64 at = 0;
    while (at < bytes.size()) {
      const qsizetype end = bytes.indexOf('\n', at);
      if (end < 0) {
        debug_console::print(QStringLiteral("The journal's last record was cut short (the app ended while writing it); it was dropped."));
        return at;
      }
      const QByteArray line = bytes.mid(at, end - at);
      const QByteArray payload = line.mid(kChecksumLength + 1);
      // The length test comes first so that at() stays in range: the shortest line accepted has 18
      // characters, which are 16 digits, a space and one byte of payload.
      if (line.size() <= kChecksumLength + 1 || line.at(kChecksumLength) != ' ' ||
          line.left(kChecksumLength) != checksum(payload) || !take(payload)) {
        const bool last = end + 1 == bytes.size();
        debug_console::print(last ? QStringLiteral("The journal's last record was cut short (the app ended while writing it); it was dropped.")
                                  : QStringLiteral("The journal holds a damaged record; it and every record after it were dropped."));
        return at;
      }
      at = end + 1;
    }
    return at;
  }
};

StoreJournal::StoreJournal(std::shared_ptr<StoreFolder> folder)
    : folder_(std::move(folder)),
      // Numbers of this run's own, apart from those a run before left in the file.
      runTag_(qint64(QRandomGenerator::system()->bounded(1u << 30)) << 22) {}

StoreJournal::~StoreJournal() = default;

// A failure is remembered in tried_, so later calls return false without touching the disk again.
// The exception is a file that was merely missing, which a call with `create` may still make.
bool StoreJournal::openLocked(bool create) {
  if (file_) return true;
  // A journal that is not there is made with the first change kept, and never for a read.
  if (tried_ && !(missing_ && create)) return false;
  tried_ = true;
  missing_ = false;
  std::optional<QString> storeFile;
  try {
    storeFile = folder_->filePath();
  } catch (const std::exception& e) {
    debug_console::print(QStringLiteral("No journal of confirmed changes: ") + QString::fromUtf8(e.what()));
    return false;
  }
  if (!storeFile) return false;
  const QString path = journalPath(*storeFile);
  FileError error;
  std::unique_ptr<JournalFile> file = JournalFile::open(path, create, error);
  if (!file && !error.failed()) {
    missing_ = true;
    return false;
  }
  QByteArray bytes;
  if (file) bytes = file->readAll(maxBytes, error);
  if (error.failed()) {
    debug_console::print(QStringLiteral("The journal \"%1\" cannot be used; a confirmed change is kept once the store file is written: %2")
                             .arg(path, error.text));
    return false;
  }
  auto leftover = std::make_unique<Leftover>();
  const qint64 whole = leftover->read(bytes);
  // The bad tail must go before anything is appended, because read() stops at the first bad record
  // and would lose every good one behind it. If the cut fails, file_ stays unset and the journal
  // is not used.
  if (whole < bytes.size()) {
    const FileError cut = file->truncate(whole);
    if (cut.failed()) {
      debug_console::print(QStringLiteral("The journal \"%1\" cannot be mended; a confirmed change is kept once the store file is written: %2")
                               .arg(path, cut.text));
      return false;
    }
  }
  file_ = std::move(file);
  size_ = whole;
  bool leftToApply = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Old changes count as outstanding like new ones, so the file is not emptied before they are
    // applied and stored, or dropped.
    for (const Leftover::Change& change : leftover->changes) {
      if (leftover->cancelled.contains(change.seq)) continue;
      outstanding_.insert(change.seq);
      leftToApply = true;
    }
  }
  // With no change left to apply there is nothing to replay, and the call below can clear out
  // remaining notes and cancellations.
  leftover->replayed = !leftToApply;
  leftover_ = std::move(leftover);
  emptyIfDoneLocked();
  return true;
}

FileError StoreJournal::appendLineLocked(const QByteArray& payload) {
  // size_ grows only after a complete append, so it marks the end of the last whole record and is
  // where a partial line is cut off.
  const QByteArray line = checksum(payload) + ' ' + payload + '\n';
  QElapsedTimer took;
  took.start();
  const FileError error = file_->append(line);
  lastWriteMs_ = took.elapsed();
  if (error.failed()) {
    // A part of the line may have reached the file: the next record must not follow it.
    file_->truncate(size_);
    return error;
  }
  size_ += line.size();
  return {};
}

// The number is outstanding and in flight before its record exists, which keeps emptyIfDoneLocked
// from clearing the file meanwhile. The tag's low 22 bits are zero, so a tag of 5 << 22 is
// 20971520, and counter values up to 4194303 stay within this run's range.
qint64 StoreJournal::reserve() {
  const std::lock_guard<std::mutex> lock(mutex_);
  const qint64 seq = runTag_ + nextSeq_++;
  outstanding_.insert(seq);
  inFlight_.insert(seq);
  return seq;
}

StoreJournal::Appended StoreJournal::append(qint64 seq, const JournalChange& change) {
  const std::lock_guard<std::mutex> io(io_);
  return appendLocked(seq, change);
}

// Never waits for io_ and never opens the file. An empty result means nothing was written and the
// number is still in flight, so the change still needs append or abandon. file_ and lastWriteMs_
// are read only after the lock is won, as io_ guards them.
std::optional<StoreJournal::Appended> StoreJournal::tryAppendNow(qint64 seq, const JournalChange& change) {
  std::unique_lock<std::mutex> io(io_, std::try_to_lock);
  if (!io.owns_lock() || !file_ || lastWriteMs_ > quickWriteMs) return std::nullopt;
  return appendLocked(seq, change);
}

void StoreJournal::open() {
  const std::lock_guard<std::mutex> io(io_);
  openLocked(true);
}

StoreJournal::Appended StoreJournal::appendLocked(qint64 seq, const JournalChange& change) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Each number gets through once, since the first append takes it out of inFlight_. abandon
    // leaves it there, so a change given up earlier still passes and is dealt with after the
    // write.
    if (!inFlight_.contains(seq)) return {std::nullopt, FileError::plain(QStringLiteral("The change was given up."))};
  }
  FileError error;
  if (!openLocked(true)) {
    error = FileError::plain(QStringLiteral("The journal of confirmed changes cannot be used."));
  } else {
    ordered_json record = ordered_json::object();
    record["seq"] = seq;
    record["key"] = json_text::toUtf8(change.key);
    record["op"] = opName(change.op);
    record["index"] = change.index;
    record["text"] = json_text::toUtf8(change.text);
    record["ifGone"] = ifGoneName(change.ifGone);
    error = appendLineLocked(payloadOf(record));
    if (error.failed()) debug_console::print(QStringLiteral("A confirmed change could not be kept in the journal: ") + error.text);
  }
  bool givenUp = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // All three sets change under one lock. abandon marks a number only while it is in flight, so
    // its mark is either seen here or not made at all, and none is left behind in abandoned_. A
    // failed write leaves no record to wait for, so the number stops being outstanding.
    inFlight_.remove(seq);
    givenUp = abandoned_.remove(seq);
    if (error.failed()) outstanding_.remove(seq);
  }
  // Given up while it was being written (the host was told it was not saved): never applied.
  if (givenUp && !error.failed()) cancelLocked(seq);
  // The store file may already hold it (written while this record waited for the disk).
  emptyIfDoneLocked();
  if (error.failed() || givenUp) return {std::nullopt, error.failed() ? error : FileError::plain(QStringLiteral("The change was given up."))};
  return {seq, {}};
}

// A number no longer outstanding, because its change was stored or already cancelled, is left
// alone.
void StoreJournal::cancel(qint64 seq) {
  const std::lock_guard<std::mutex> io(io_);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!outstanding_.remove(seq)) return;
    held_.remove(seq);
  }
  cancelLocked(seq);
  emptyIfDoneLocked();
}

// Earlier lines are not edited; a second record with the same number tells the next run to skip
// the change. Without an open file there is no record to revoke.
void StoreJournal::cancelLocked(qint64 seq) {
  if (!file_) return;
  ordered_json record = ordered_json::object();
  record["seq"] = seq;
  record["cancel"] = true;
  const FileError error = appendLineLocked(payloadOf(record));
  if (error.failed()) debug_console::print(QStringLiteral("The journal could not note a change that was not stored: ") + error.text);
}

// Takes only mutex_, so it does not wait for a disk write under way. If the record is still in
// flight, the mark left here makes appendLocked cancel it.
void StoreJournal::abandon(qint64 seq) {
  const std::lock_guard<std::mutex> lock(mutex_);
  outstanding_.remove(seq);
  held_.remove(seq);
  if (inFlight_.contains(seq)) abandoned_.insert(seq);
}

// held_ is not cleared after each store write, so notes accumulate: a write with change 1 lists
// [1], the next with change 2 lists [1, 2]. Replay relies on this because it uses a single note.
// Numbers that are no longer outstanding are not added.
std::vector<qint64> StoreJournal::noteHeld(std::optional<qint64> seq) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (seq && outstanding_.contains(*seq)) held_.insert(*seq);
  std::vector<qint64> held(held_.cbegin(), held_.cend());
  std::sort(held.begin(), held.end());
  return held;
}

// Must come before the store file is replaced. If the run ends in between, the hash settles it:
// the new file matches this note and its changes are skipped, while the old file does not match
// and they are applied.
void StoreJournal::beforeWrite(const std::vector<qint64>& held, const QByteArray& bytes) {
  const std::lock_guard<std::mutex> io(io_);
  if (!file_ || held.empty() || size_ == 0) return;
  ordered_json record = ordered_json::object();
  record["stored"] = held;
  record["hash"] = storeHash(bytes).toStdString();
  const FileError error = appendLineLocked(payloadOf(record));
  if (error.failed()) debug_console::print(QStringLiteral("The journal could not note the store file's write: ") + error.text);
}

void StoreJournal::afterWrite(const std::vector<qint64>& held, bool written) {
  // After a failed write the numbers stay outstanding, so their records are kept.
  if (!written) return;
  const std::lock_guard<std::mutex> io(io_);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const qint64 seq : held) outstanding_.remove(seq);
  }
  emptyIfDoneLocked();
}

void StoreJournal::emptyIfDoneLocked() {
  if (!file_ || size_ == 0) return;
  if (leftover_ && !leftover_->replayed) return;
  {
    // A record still on its way to the file would otherwise land in an emptied journal with no
    // note that the store file holds it.
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!outstanding_.isEmpty() || !inFlight_.isEmpty()) return;
    held_.clear();
  }
  // mutex_ is free again here, and reserve may hand out a number, but its record cannot reach the
  // file before io_ is released. If the cut fails, size_ keeps its value and a later call tries
  // again.
  const FileError error = file_->truncate(0);
  if (error.failed()) {
    debug_console::print(QStringLiteral("The journal could not be emptied: ") + error.text);
    return;
  }
  size_ = 0;
}

namespace {

// One kept change on a list, by the rules the live change follows; false when it no longer applies.
bool apply(QStringList& list, const JournalChange& change) {
  // The position is checked against the list as it is now: index 3 in a list of 3 is gone.
  const bool there = change.index >= 0 && change.index < list.size();
  switch (change.op) {
    case JournalChange::Op::append:
      list.append(change.text);
      return true;
    case JournalChange::Op::replace:
      if (there) list[change.index] = change.text;
      else if (change.ifGone == JournalChange::IfGone::append) list.append(change.text);
      // With IfGone::nothing a missing position still counts as applied although the list stays
      // the same; only drop reports failure.
      return there || change.ifGone != JournalChange::IfGone::drop;
    case JournalChange::Op::remove:
      if (there) list.removeAt(change.index);
      return there || change.ifGone != JournalChange::IfGone::drop;
  }
  return false;
}

}  // namespace

// Changes content.lists but not content.object, and returns each affected key once. A second call
// returns nothing, because replayed is set before the work starts.
QStringList StoreJournal::replayOnto(StoreContent& content, const QByteArray& storeBytes) {
  const std::lock_guard<std::mutex> io(io_);
  if (!openLocked(false) || !leftover_ || leftover_->replayed) return {};
  leftover_->replayed = true;
  // The latest note whose hash is the file's says which changes the file already holds; with
  // none, the file was written before any of them.
  QSet<qint64> inFile;
  const QByteArray hash = leftover_->notes.empty() ? QByteArray() : storeHash(storeBytes);
  // Searched from the newest note back. With notes A for [1] and B for [1, 2], a file matching A
  // skips change 1 and applies change 2.
  for (auto note = leftover_->notes.crbegin(); note != leftover_->notes.crend(); ++note) {
    if (note->hash != hash) continue;
    inFile = note->held;
    break;
  }
  QStringList changed;
  int applied = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  // File order matters, since each position was meant for the list as the changes before it left
  // it.
  for (const Leftover::Change& kept : leftover_->changes) {
    if (leftover_->cancelled.contains(kept.seq) || inFile.contains(kept.seq)) {
      outstanding_.remove(kept.seq);
      continue;
    }
    const JournalChange& change = kept.change;
    // A member that holds something other than a list of texts is never written over.
    QStringList* list = content.otherKeys.contains(change.key) ? nullptr : &content.lists[change.key];
    const qsizetype before = list ? list->size() : 0;
    if (!list || !apply(*list, change)) {
      debug_console::print(QStringLiteral("A change confirmed in the last run no longer applies (position %1 of %2 in \"%3\"); it was dropped.")
                               .arg(change.index + 1)
                               .arg(before)
                               .arg(change.key));
      outstanding_.remove(kept.seq);
      continue;
    }
    ++applied;
    // The change is now only in memory. Being in held_, it is named by the next store write's
    // note, and it stays outstanding until that write succeeds.
    held_.insert(kept.seq);
    if (!changed.contains(change.key)) changed.append(change.key);
  }
  // emptyIfDoneLocked locks mutex_ itself, and a std::mutex must not be locked twice by one
  // thread.
  lock.unlock();
  if (applied > 0)
    debug_console::print(QStringLiteral("%1 change(s) confirmed in the last run and not yet in the store file were applied to it.").arg(applied));
  // Empties the file at once if every old change was already stored, cancelled or dropped and
  // nothing new is pending.
  emptyIfDoneLocked();
  return changed;
}
