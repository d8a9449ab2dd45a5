/*
 * Carries the screens' operations on the stored sets down to the preferences store, its journal
 * and the worker pools. A change goes through two stages: keep() numbers it and starts its write
 * to the journal, then store() writes the whole list and passes that number along as the change
 * the list already holds. forget() withdraws the number of a change that will not be stored. A
 * failed load comes back as a value in Listing, so callers must check it before they write a list.
 */
#include "sets/host_sets.h"

#include <QDateTime>
#include <QThreadPool>

#include <utility>

#include "model/photo_model_json.h"
#include "platform/images/image_files.h"
#include "platform/images/photo_finder.h"
#include "platform/store/pending_saves.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"
#include "sets/shared_preferences_utils.h"

HostSets::HostSets(AppServices& services) : services_(services), releases_(std::make_unique<QThreadPool>()) {
  releases_->setMaxThreadCount(1);
}

HostSets::~HostSets() { releases_->waitForDone(); }

QCoro::Task<HostSets::Listing> HostSets::list() {
  Listing listing;
  try {
    auto loading = SharedPreferencesUtil::loadPhotoList();
    listing.sets = co_await std::move(loading);
  } catch (...) {
    // The exception is kept whole, for add() to pass on as notLoaded, and also sorted into a
    // problem; sets stays nullopt, which is what callers test.
    listing.failure = std::current_exception();
    listing.problem = store_messages::problemOf(listing.failure);
  }
  co_return listing;
}

QCoro::Task<FileError> HostSets::store(const QList<PhotoModelPtr>& sets, Kept kept) {
  return SharedPreferencesUtil::setPhotoList(sets, kept.seq);
}

namespace {

// handedOver is tested before the number, so a change that went to another copy is reported as
// such whatever its number.
QCoro::Task<HostSets::OnDisk> onDiskOf(QCoro::Task<StoreJournal::Appended> appending) {
  const StoreJournal::Appended appended = co_await std::move(appending);
  if (appended.handedOver) co_return HostSets::OnDisk::handedOver;
  co_return appended.seq ? HostSets::OnDisk::kept : HostSets::OnDisk::notKept;
}

}  // namespace

HostSets::Keeping HostSets::keep(SetChange change) {
  JournalChange kept;
  kept.key = QString::fromLatin1(SharedPreferencesUtil::photoListKey);
  kept.index = change.index;
  // A removal carries no text, only its index; an added or edited set is encoded as a list of one,
  // and its first text goes to the journal.
  if (change.kind != SetChange::Kind::remove) kept.text = encodePhotoModels({std::make_shared<PhotoModel>(change.set)}).first();
  switch (change.kind) {
    case SetChange::Kind::add:
      kept.op = JournalChange::Op::append;
      break;
    case SetChange::Kind::replace:
      kept.op = JournalChange::Op::replace;
      // In a store started anew, an edit of index 4 may find no such set and is then appended
      // rather than lost; otherwise a replacement whose set is gone is dropped.
      kept.ifGone = change.storeStartedAnew ? JournalChange::IfGone::append : JournalChange::IfGone::drop;
      break;
    case SetChange::Kind::remove:
      kept.op = JournalChange::Op::remove;
      kept.ifGone = change.storeStartedAnew ? JournalChange::IfGone::nothing : JournalChange::IfGone::drop;
      break;
  }
  PreferencesStore::Keeping keeping = PreferencesStore::keep(std::move(kept));
  return Keeping{Kept{keeping.seq}, onDiskOf(std::move(keeping.onDisk))};
}

void HostSets::forget(const Kept& kept) {
  if (kept.seq) PreferencesStore::forget(*kept.seq);
}

QCoro::Task<bool> HostSets::takeHandedOver(QString setText) {
  PhotoModel set;
  try {
    set = *decodePhotoModels({setText}).first();
  } catch (const std::exception& e) {
    debug_console::print(QStringLiteral("A set handed over is not one: ") + QString::fromUtf8(e.what()));
    co_return false;
  }
  Keeping keeping = keep(SetChange::add(set));
  const Kept kept = keeping.kept;
  const OnDisk onDisk = co_await std::move(keeping.onDisk);
  // Handed over counts as a failure here too: the answer is true only when this copy's own journal
  // holds the set. The number is withdrawn so that a set answered with false is not stored later.
  if (onDisk != OnDisk::kept) {
    forget(kept);
    co_return false;
  }
  // Stored as a read-in set is; the save goes on however the app ends.
  runDetached(storeHandedOver(std::move(set), kept, holdSave()));
  co_return true;
}

// The set and the hold come by value because takeHandedOver() ends without waiting for this task.
QCoro::Task<> HostSets::storeHandedOver(PhotoModel set, Kept kept, SaveHold hold) {
  auto listing = list();
  Listing stored = co_await std::move(listing);
  if (!stored.sets) {
    // The journal applies it at the next start that can read the store.
    debug_console::print(QStringLiteral("The set handed over waits in the journal: the stored sets could not be loaded."));
    co_return;
  }
  stored.sets->append(std::make_shared<PhotoModel>(std::move(set)));
  auto saving = store(*stored.sets, kept);
  co_await std::move(saving);
  hold.reset();
}

HostSets::SaveHold HostSets::holdSave() { return pending_saves::hold(); }

bool HostSets::endingWithoutWindow() { return pending_saves::endingWithoutEventLoop(); }

QCoro::Task<store_messages::SetAside> HostSets::setAsideBroken() {
  auto moving = PreferencesStore::setAsideUnreadableFile(QDateTime::currentDateTime());
  const PreferencesStore::SetAside outcome = co_await std::move(moving);
  co_return store_messages::SetAside{outcome.file, outcome.movedTo, outcome.error};
}

std::optional<QString> HostSets::storeFile() { return PreferencesStore::filePath(); }

QCoro::Task<set_read_in::Outcome> HostSets::readFolder(QString folder) {
  return set_read_in::readAsync(services_.serialPool(AppServices::tagOf<image_files::FolderReads>()), std::move(folder));
}

QCoro::Task<HostSets::Added> HostSets::add(PhotoModel set) {
  Added added;
  Keeping keeping = keep(SetChange::add(set));
  const Kept kept = keeping.kept;
  // QCoro tasks start at once, so the load can run while the journal is still being written; both
  // are awaited before the list is stored.
  auto listing = list();
  Listing stored = co_await std::move(listing);
  // On the disk before the host is told that the set was read in.
  co_await std::move(keeping.onDisk);
  if (!stored.sets) {
    // A list that cannot be loaded is never written over.
    forget(kept);
    added.notLoaded = stored.failure;
    added.problem = stored.problem;
    co_return added;
  }
  stored.sets->append(std::make_shared<PhotoModel>(std::move(set)));
  // The write is handed back without being awaited, so the caller can go on at once and await the
  // task for the write's own error.
  added.writing = store(*stored.sets, kept);
  co_return added;
}

std::shared_ptr<set_write_out::Job> HostSets::writeOutJob(PhotoModel set, QString destination) const {
  return std::make_shared<set_write_out::Job>(std::move(set), std::move(destination), writeOutPace_);
}

QThreadPool& HostSets::writeOuts() const { return services_.serialPool(AppServices::tagOf<set_write_out::WriteOuts>()); }

QCoro::Task<HostSets::Relinks> HostSets::findMoved(QString folder, QStringList missing) {
  QStringList names;
  for (const QString& path : missing) names.append(image_files::fileNameOf(path));
  auto finding = photo_finder::findAsync(services_.serialPool(AppServices::tagOf<image_files::FolderReads>()), folder, names);
  const photo_finder::Found found = co_await std::move(finding);
  Relinks relinks;
  QStringList lines;
  for (const QString& path : missing) {
    // Matching is by file name alone: two missing paths that end in the same name both get the one
    // file found.
    const auto it = found.byName.constFind(image_files::fileNameOf(path));
    if (it == found.byName.constEnd()) continue;
    relinks.newPaths.insert(path, *it);
    lines.append(QStringLiteral("Found the missing photo ") + path + QStringLiteral(" at ") + *it);
  }
  // With 5 different paths missing and 3 of them found, notFound is 2.
  relinks.notFound = int(missing.size() - relinks.newPaths.size());
  relinks.cutShort = found.cutShort;
  if (found.cutShort)
    lines.append(QStringLiteral("The search in %1 stopped at its limits (%2 entries, %3 folders down)")
                     .arg(folder)
                     .arg(photo_finder::maxEntries)
                     .arg(photo_finder::maxDepth));
  debug_console::printAll(lines);
  co_return relinks;
}

void HostSets::release(std::optional<QList<PhotoModelPtr>> sets) {
  if (!sets || sets->isEmpty()) return;
  // The list moves into the task, and reset() drops its references on the worker; a set is freed
  // there only if nothing else still holds it.
  releases_->start([sets = std::move(sets)]() mutable { sets.reset(); });
}
