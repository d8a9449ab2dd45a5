#include "platform/store/preferences_store.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <coroutine>
#include <exception>
#include <future>
#include <memory>
#include <vector>

#include "platform/store/app_support_folder.h"
#include "platform/store/json_text.h"
#include "platform/store/preferences_file_access.h"
#include "platform/store/store_folder.h"
#include "platform/system/app_services.h"
#include "platform/system/clock.h"
#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"

using nlohmann::ordered_json;

namespace {

// Reads and writes leave the UI thread, one at a time in the order asked for, so the file always
// ends with the content of the latest save; a save handed over just before the window closed
// still reaches the disk.
template <typename Work>
auto onFileThread(Work work) {
  return QtConcurrent::run(&PreferencesStore::fileThread(), std::move(work));
}

// The store's folder as the file thread finds it, made for the services' current lookup.
std::shared_ptr<StoreFolder> storeFolder() {
  const std::shared_ptr<AppSupportFolder> lookup = PreferencesStore::services().appSupportFolder();
  if (!lookup) throw PreferencesStoreError("No application-support folder lookup is registered.");
  const std::shared_ptr<PreferencesStoreState> s = PreferencesStore::services().store();
  if (!s->folder || s->folder->lookup() != lookup) {
    s->folder = std::make_shared<StoreFolder>(lookup);
    s->journal = std::make_shared<StoreJournal>(s->folder);
  }
  return s->folder;
}

// The journal beside the store file of the services' current lookup.
std::shared_ptr<StoreJournal> storeJournal() {
  storeFolder();
  return PreferencesStore::services().store()->journal;
}

// Whether `answered` finishes within `bound`, on the app's clock.
QCoro::Task<bool> answeredWithin(QFuture<void> answered, std::chrono::milliseconds bound = PreferencesStore::folderAnswerWithin) {
  if (answered.isFinished()) co_return true;
  struct Race {
    QPromise<void> first;
    bool over = false;
    void end() {
      if (over) return;
      over = true;
      first.finish();
    }
  };
  auto race = std::make_shared<Race>();
  race->first.start();
  QFuture<void> first = race->first.future();
  PreferencesStore::services().clock().schedule(bound, [race] { race->end(); });
  answered.then(QCoreApplication::instance(), [race] { race->end(); });
  co_await first;
  co_return answered.isFinished();
}

// Whether the folder has answered its first look within the bound. A folder that answered once
// answers at once.
QCoro::Task<bool> folderAnswered(std::shared_ptr<StoreFolder> folder) {
  QCoro::Task<bool> waiting = answeredWithin(folder->answered());
  if (co_await std::move(waiting)) co_return true;
  folder->gaveUpWaiting();
  co_return false;
}

// Read and decoded on the file thread: a large store would otherwise stall the window.
struct ReadOutcome {
  std::optional<QString> path;     // the store file; nothing when there is no folder for it
  std::exception_ptr folderFailure;  // the folder lookup's own error
  StoreContent content;
  QStringList replayed;  // keys whose lists the journal's leftover changes changed
  QString readError;
  QString decodeError;
  bool notAnObject = false;
};

ReadOutcome readAndDecode(PreferencesFileAccess& access, const QString& file, StoreJournal& journal) {
  ReadOutcome outcome;
  PreferencesFileAccess::Read read;
  try {
    read = access.read(file);
  } catch (const std::exception& e) {
    read = {true, {}, QString::fromUtf8(e.what())};
  }
  if (!read.error.isEmpty()) {
    outcome.readError = read.error;
    return outcome;
  }
  if (read.exists) {
    try {
      outcome.content = store_content::decode(read.bytes);
    } catch (const store_content::NotAnObject& e) {
      outcome.decodeError = QString::fromUtf8(e.what());
      outcome.notAnObject = true;
      return outcome;
    } catch (const json_text::DecodeError& e) {
      outcome.decodeError = QString::fromUtf8(e.what());
      return outcome;
    }
  }
  // Changes confirmed in a run that ended before the file held them.
  outcome.replayed = journal.replayOnto(outcome.content, read.bytes);
  return outcome;
}

struct ReadContent {
  StoreContent content;
  QStringList replayed;
};

QCoro::Task<ReadContent> readStoreContent() {
  QCoro::Task<bool> opening = PreferencesStore::opened();
  if (!co_await std::move(opening)) {
    if (PreferencesStore::services().store()->shut) throw PreferencesStoreError("Another copy of the app holds the store.");
    throw StoreFolderNotAnswering(QStringLiteral("The check for a running copy did not end within %1 s.")
                                      .arg(PreferencesStore::checkWithin.count() / 1000.0)
                                      .toStdString());
  }
  const std::shared_ptr<StoreFolder> folder = storeFolder();
  const std::shared_ptr<StoreJournal> journal = storeJournal();
  const std::shared_ptr<PreferencesFileAccess> access = PreferencesStore::services().preferencesFileAccess();
  // Futures are made before the co_await: temporaries inside a co_await expression are not safe
  // with every compiler the app is built with.
  // Handed over by pointer: a future gives out copies of its result, and copying a large store
  // on the UI thread would stall the window as long as decoding it there did.
  QFuture<std::shared_ptr<ReadOutcome>> reading = onFileThread([access, folder, journal] {
    auto outcome = std::make_shared<ReadOutcome>();
    try {
      outcome->path = folder->filePath();
    } catch (...) {
      outcome->folderFailure = std::current_exception();
      return outcome;
    }
    if (outcome->path && access) {
      const std::optional<QString> path = outcome->path;
      *outcome = readAndDecode(*access, *path, *journal);
      outcome->path = path;
    }
    return outcome;
  });
  QCoro::Task<bool> waiting = folderAnswered(folder);
  if (!co_await std::move(waiting))
    throw StoreFolderNotAnswering(QStringLiteral("The store's folder did not answer within %1 s.")
                                      .arg(PreferencesStore::folderAnswerWithin.count() / 1000.0)
                                      .toStdString());
  const std::shared_ptr<ReadOutcome> read = co_await reading;
  ReadOutcome& outcome = *read;
  if (outcome.folderFailure) std::rethrow_exception(outcome.folderFailure);
  if (!outcome.path) co_return ReadContent();
  if (!access) throw PreferencesStoreError("No preferences store is registered.");
  const QString& path = *outcome.path;
  if (!outcome.readError.isEmpty())
    throw StoreFileUnreadable(QStringLiteral("Could not read \"%1\": %2").arg(path, outcome.readError).toStdString());
  if (outcome.notAnObject)
    throw StoreFileMalformed(QStringLiteral("\"%1\" is not a store file: %2.").arg(path, outcome.decodeError).toStdString());
  if (!outcome.decodeError.isEmpty())
    throw StoreFileMalformed(QStringLiteral("\"%1\" is not valid JSON: %2").arg(path, outcome.decodeError).toStdString());
  co_return ReadContent{std::move(outcome.content), std::move(outcome.replayed)};
}

// The one thread that turns the lists of saves into their texts, in the order they were asked for.
struct TextMaking;
QThreadPool& textMaking() { return PreferencesStore::services().serialPool(AppServices::tagOf<TextMaking>()); }

}  // namespace

// A list's texts, made or still being made: reads on the UI thread await one handle and the file
// thread blocks on the other (a blocking wait on a QFuture may reach for Qt's global thread pool).
struct ListTexts {
  QFuture<QStringList> forReads;
  std::shared_future<QStringList> forWrite;
};

namespace {

ListTexts madeTexts(QStringList texts) {
  QPromise<QStringList> forReads;
  std::promise<QStringList> forWrite;
  ListTexts made{forReads.future(), forWrite.get_future().share()};
  forReads.start();
  forReads.addResult(texts);
  forReads.finish();
  forWrite.set_value(std::move(texts));
  return made;
}

ListTexts startMaking(std::function<QStringList()> makeTexts) {
  auto forReads = std::make_shared<QPromise<QStringList>>();
  auto forWrite = std::make_shared<std::promise<QStringList>>();
  ListTexts making{forReads->future(), forWrite->get_future().share()};
  forReads->start();
  textMaking().start([forReads, forWrite, makeTexts = std::move(makeTexts)] {
    try {
      QStringList texts = makeTexts();
      forReads->addResult(texts);
      forWrite->set_value(std::move(texts));
    } catch (...) {
      forReads->setException(std::current_exception());
      forWrite->set_exception(std::current_exception());
    }
    forReads->finish();
  });
  return making;
}

struct WriteOutcome {
  FileError error;
  bool noFolder = false;  // the system has no folder for the store
};

void reportWriteError(const FileError& error) {
  debug_console::print(QStringLiteral("Error saving preferences to disk: ") + error.text);
}

}  // namespace

// The one making of the store object that every early request waits for.
struct StoreMaking {
  std::vector<std::coroutine_handle<>> waiters;
  bool done = false;
  PreferencesStore* store = nullptr;
  std::exception_ptr error;

  struct Awaiter {
    StoreMaking* making;
    bool await_ready() const noexcept { return making->done; }
    void await_suspend(std::coroutine_handle<> waiter) { making->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
  };

  static QCoro::Task<> run(std::weak_ptr<PreferencesStoreState> owner, std::shared_ptr<StoreMaking> making) {
    std::unique_ptr<PreferencesStore> made;
    QStringList replayed;
    try {
      QCoro::Task<ReadContent> reading = readStoreContent();
      ReadContent read = co_await std::move(reading);
      replayed = std::move(read.replayed);
      made.reset(new PreferencesStore(std::move(read.content)));
    } catch (...) {
      making->error = std::current_exception();
    }
    const std::shared_ptr<PreferencesStoreState> s = owner.lock();
    if (!s) {
      // The app's services ended meanwhile: whoever waits learns so instead of waiting for ever.
      made.reset();
      making->error = std::make_exception_ptr(PreferencesStoreError("The store was closed."));
    }
    if (made) {
      making->store = made.get();
      // The changes applied from the journal reach the file ahead of any save asked for now.
      made->writeReplayed(replayed);
      if (s->making == making) {
        s->store = std::move(made);
      } else {
        s->retired.push_back(std::move(made));
      }
    }
    if (s && s->making == making) s->making.reset();
    making->done = true;
    // In arrival order: each runs up to its next wait, so a save's memory change comes before the
    // read of a load that was asked for after it.
    const std::vector<std::coroutine_handle<>> waiters = std::move(making->waiters);
    for (std::coroutine_handle<> waiter : waiters) waiter.resume();
  }
};

QCoro::Task<PreferencesStore*> PreferencesStore::instance() {
  std::shared_ptr<StoreMaking> making;
  {
    // Not held across the wait: services ending meanwhile take their store along.
    const std::shared_ptr<PreferencesStoreState> s = PreferencesStore::services().store();
    if (s->store) co_return s->store.get();
    making = s->making;
    if (!making) {
      making = std::make_shared<StoreMaking>();
      s->making = making;
      runDetached(StoreMaking::run(s, making));
    }
  }
  co_await StoreMaking::Awaiter{making.get()};
  if (making->error) std::rethrow_exception(making->error);
  co_return making->store;
}

PreferencesStore::PreferencesStore(StoreContent content)
    : otherKeys_(std::move(content.otherKeys)),
      fileObject_(std::make_shared<ordered_json>(std::move(content.object))) {
  for (auto list = content.lists.begin(); list != content.lists.end(); ++list)
    lists_.insert(list.key(), madeTexts(std::move(list.value())).forReads);
}

QCoro::Task<std::optional<QStringList>> PreferencesStore::getStringList(QString key) const {
  // Looked up before anything waits: the answer is the list as it stands at the call.
  const auto list = lists_.constFind(key);
  if (list != lists_.cend()) {
    const QFuture<QStringList> texts = *list;
    co_return co_await texts;
  }
  if (!otherKeys_.contains(key)) co_return std::nullopt;
  throw StoreFileMalformed(QStringLiteral("The stored value of \"%1\" is not a list of texts.").arg(key).toStdString());
}

QCoro::Task<FileError> PreferencesStore::setStringList(QString key, QStringList value) {
  return store(std::move(key), madeTexts(std::move(value)), std::nullopt);
}

QCoro::Task<FileError> PreferencesStore::setStringListFrom(QString key, std::function<QStringList()> makeTexts,
                                                           std::optional<qint64> kept) {
  return store(std::move(key), startMaking(std::move(makeTexts)), kept);
}

void PreferencesStore::writeReplayed(const QStringList& keys) {
  for (const QString& key : keys) {
    const QFuture<QStringList> list = lists_.value(key);
    // Its failure is on the console, and the journal keeps the changes for the next write.
    runDetached([](QCoro::Task<FileError> writing) -> QCoro::Task<> { co_await std::move(writing); }(
        store(key, madeTexts(list.result()), std::nullopt)));
  }
}

QCoro::Task<FileError> PreferencesStore::store(QString key, ListTexts texts, std::optional<qint64> kept) {
  // Reads see the new list at once; the file's object follows on the file thread.
  {
    QFuture<QStringList> replaced = lists_.take(key);
    lists_.insert(key, texts.forReads);
    // The replaced list may be the last hold on tens of megabytes of texts, which take the UI
    // thread milliseconds to free: the worker lets go of it.
    textMaking().start([replaced = std::move(replaced)] {});
  }
  otherKeys_.remove(key);

  std::shared_ptr<StoreFolder> folder;
  try {
    folder = storeFolder();
  } catch (const std::exception& e) {
    const FileError error = FileError::plain(QString::fromUtf8(e.what()));
    reportWriteError(error);
    co_return error;
  }
  const std::shared_ptr<PreferencesFileAccess> access = services().preferencesFileAccess();
  // The changes the file written next holds, as the copy in memory holds them now.
  const std::shared_ptr<StoreJournal> journal = services().store()->journal;
  const std::vector<qint64> held = journal ? journal->noteHeld(kept) : std::vector<qint64>();
  // The file's object changes even when it cannot be written now, so a later save writes this
  // list too. Changed and encoded on the file thread: a large store takes tens of milliseconds.
  // The folder is looked up there too, after the change, so a folder that does not answer holds
  // back the write and never the window.
  QFuture<WriteOutcome> writing = onFileThread([object = fileObject_, key, texts = texts.forWrite, access, folder, journal, held] {
    QStringList value;
    try {
      value = texts.get();
    } catch (const std::exception& e) {
      return WriteOutcome{FileError::plain(QString::fromUtf8(e.what()))};
    }
    ordered_json list = ordered_json::array();
    for (const QString& text : value) list.push_back(json_text::toUtf8(text));
    (*object)[store_content::memberName(key)] = std::move(list);
    std::optional<QString> file;
    try {
      file = folder->filePath();
    } catch (const std::exception& e) {
      return WriteOutcome{FileError::plain(QString::fromUtf8(e.what()))};
    }
    if (!file) return WriteOutcome{FileError::plain(QStringLiteral("Unable to determine where to write preferences.")), true};
    if (!access) return WriteOutcome{FileError::plain(QStringLiteral("No preferences store is registered."))};
    WriteOutcome outcome;
    try {
      const QByteArray bytes = QByteArray::fromStdString(json_text::encode(*object));
      if (journal) journal->beforeWrite(held, bytes);
      outcome.error = access->write(*file, bytes);
    } catch (const std::exception& e) {
      outcome.error = FileError::plain(QString::fromUtf8(e.what()));
    }
    if (journal) journal->afterWrite(held, !outcome.error.failed());
    return outcome;
  });
  const WriteOutcome outcome = co_await writing;
  if (outcome.noFolder) {
    debug_console::print(outcome.error.text);
  } else if (outcome.error.failed()) {
    reportWriteError(outcome.error);
  }
  co_return outcome.error;
}

AppServices& PreferencesStore::services() { return AppServices::current(); }

QThreadPool& PreferencesStore::fileThread() { return services().store()->fileThread; }

std::optional<QString> PreferencesStore::filePath() {
  const std::shared_ptr<PreferencesStoreState> s = services().store();
  if (!s->folder) return std::nullopt;
  return s->folder->known();
}

bool PreferencesStore::folderNotAnswering() {
  if (!AppServices::exists()) return false;
  const std::shared_ptr<PreferencesStoreState> s = services().store();
  return s && ((s->folder && s->folder->notAnswering()) || (s->gaveUpOnGate && !s->gate.isFinished()));
}

QCoro::Task<bool> PreferencesStore::opened() {
  std::shared_ptr<PreferencesStoreState> s = services().store();
  QFuture<void> gate = s->gate;
  if (!gate.isFinished()) {
    QCoro::Task<bool> waiting = answeredWithin(gate, checkWithin);
    if (!co_await std::move(waiting)) s->gaveUpOnGate = true;
  }
  co_return gate.isFinished() && !s->shut;
}

void PreferencesStore::waitForTheCheck() {
  const std::shared_ptr<PreferencesStoreState> s = services().store();
  s->opening = std::make_shared<QPromise<void>>();
  s->opening->start();
  s->gate = s->opening->future();
}

void PreferencesStore::open() {
  const std::shared_ptr<PreferencesStoreState> s = services().store();
  if (s->opening) s->opening->finish();
  s->opening.reset();
  s->gaveUpOnGate = false;
  if (std::exchange(s->sweepAsked, false)) sweepLeftovers();
  if (std::exchange(s->journalAsked, false)) prepareJournal();
}

void PreferencesStore::shutForGood() {
  const std::shared_ptr<PreferencesStoreState> s = services().store();
  s->shut = true;
  if (s->opening) s->opening->finish();
  s->opening.reset();
}

void PreferencesStore::handOver(std::function<bool(const QString& text)> toRunningCopy) {
  services().store()->toRunningCopy = std::move(toRunningCopy);
  shutForGood();
}

namespace {

QCoro::Task<StoreJournal::Appended> notKept(QString why) {
  co_return StoreJournal::Appended{std::nullopt, FileError::plain(std::move(why))};
}

}  // namespace

PreferencesStore::Keeping PreferencesStore::keep(JournalChange change) {
  std::shared_ptr<StoreJournal> journal;
  try {
    journal = storeJournal();
  } catch (const std::exception& e) {
    return {std::nullopt, notKept(QString::fromUtf8(e.what()))};
  }
  const qint64 seq = journal->reserve();
  // Where the disk is known to be quick, the change is on it before the press's handler returns:
  // a process killed a moment after the press still has it.
  if (services().store()->gate.isFinished() && !services().store()->shut) {
    if (std::optional<StoreJournal::Appended> now = journal->tryAppendNow(seq, change))
      return {seq, [](StoreJournal::Appended done) -> QCoro::Task<StoreJournal::Appended> { co_return done; }(*now)};
  }
  return {seq, writeKept(journal, seq, std::move(change))};
}

void PreferencesStore::openJournalWhenOpen() {
  if (services().store()->gate.isFinished()) {
    prepareJournal();
  } else {
    services().store()->journalAsked = true;
  }
}

void PreferencesStore::prepareJournal() {
  std::shared_ptr<StoreJournal> journal;
  try {
    journal = storeJournal();
  } catch (const std::exception&) {
    return;  // the first change says why
  }
  services().store()->journalThread.start([journal] { journal->open(); });
}

QCoro::Task<StoreJournal::Appended> PreferencesStore::writeKept(std::shared_ptr<StoreJournal> journal, qint64 seq,
                                                                JournalChange change) {
  QCoro::Task<bool> opening = opened();
  if (!co_await std::move(opening)) {
    journal->abandon(seq);
    const std::function<bool(const QString&)> toRunningCopy = services().store()->toRunningCopy;
    if (!toRunningCopy || change.op != JournalChange::Op::append)
      co_return StoreJournal::Appended{std::nullopt, FileError::plain(QStringLiteral("The store is not open."))};
    // Over a local connection that may wait for the other copy's disk: off the UI thread.
    QFuture<bool> handing = QtConcurrent::run(&services().store()->journalThread, [toRunningCopy, text = change.text] { return toRunningCopy(text); });
    const bool kept = co_await handing;
    if (!kept) debug_console::print(QStringLiteral("The running copy of the app did not take the set registered here."));
    co_return StoreJournal::Appended{std::nullopt, kept ? FileError() : FileError::plain(QStringLiteral("Not handed over.")), kept};
  }
  // On a thread of the journal's own: the file thread may be reading a large store or waiting for
  // a slow folder, and the change must not wait behind it.
  QFuture<StoreJournal::Appended> appending = QtConcurrent::run(
      &services().store()->journalThread, [journal, seq, change = std::move(change)] { return journal->append(seq, change); });
  // A folder that does not answer holds the journal's first look: the change is then given up
  // (the host is told it was not saved), and never applied later.
  QCoro::Task<bool> waiting = answeredWithin(QFuture<void>(appending));
  if (!co_await std::move(waiting)) {
    journal->abandon(seq);
    debug_console::print(QStringLiteral("The journal's folder did not answer within %1 s; the change was not kept.")
                             .arg(folderAnswerWithin.count() / 1000.0));
    co_return StoreJournal::Appended{std::nullopt, FileError::plain(QStringLiteral("The journal's folder did not answer."))};
  }
  co_return appending.result();
}

void PreferencesStore::forget(qint64 kept) {
  const std::shared_ptr<PreferencesStoreState> s = services().store();
  if (const std::shared_ptr<StoreJournal> journal = s->journal)
    s->journalThread.start([journal, kept] { journal->cancel(kept); });
}

void PreferencesStore::startEmpty(PreferencesStoreState& s) {
  if (s.store) s.retired.push_back(std::move(s.store));
  // The changes confirmed in the last run that the unreadable file could not take go to the new one.
  StoreContent content;
  const QStringList replayed = s.journal ? s.journal->replayOnto(content, QByteArray()) : QStringList();
  s.store.reset(new PreferencesStore(std::move(content)));
  s.store->writeReplayed(replayed);
}

void PreferencesStore::sweepLeftovers() {
  if (!services().store()->gate.isFinished()) {
    services().store()->sweepAsked = true;
    return;
  }
  std::shared_ptr<StoreFolder> folder;
  try {
    folder = storeFolder();
  } catch (const std::exception& e) {
    debug_console::print(QStringLiteral("No sweep of leftover temporary files: ") + QString::fromUtf8(e.what()));
  }
  const std::shared_ptr<PreferencesFileAccess> access = PreferencesStore::services().preferencesFileAccess();
  if (!folder || !access) return;
  onFileThread([access, folder] {
    std::optional<QString> file;
    try {
      file = folder->filePath();
    } catch (const std::exception& e) {
      debug_console::print(QStringLiteral("No sweep of leftover temporary files: ") + QString::fromUtf8(e.what()));
    }
    if (file) access->sweepLeftovers(*file);
  });
}

void PreferencesStore::waitForWrites() {
  fileThread().waitForDone();
}

PreferencesStoreState::PreferencesStoreState() {
  fileThread.setMaxThreadCount(1);
  journalThread.setMaxThreadCount(1);
  QPromise<void> open;
  open.start();
  open.finish();
  gate = open.future();
}

PreferencesStoreState::~PreferencesStoreState() = default;
