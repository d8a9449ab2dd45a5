#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <exception>

#include "platform/store/preferences_file_access.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"

namespace {

// More set-asides than this within one second mean something else holds the names.
constexpr int maxAttempts = 100;

// Renames `file` to the first free name of its folder; runs on the store's file thread. Whether a
// name is free is decided by the rename taking it, never by a look beforehand.
PreferencesStore::SetAside moveAside(PreferencesFileAccess& access, const QString& file, const QDateTime& now) {
  PreferencesStore::SetAside outcome{file, {}, {}};
  const QString folder = QFileInfo(file).path() + QLatin1Char('/');
  for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
    const QString target = folder + PreferencesStore::setAsideName(now, attempt);
    try {
      outcome.error = access.rename(file, target);
    } catch (const std::exception& e) {
      outcome.error = FileError::plain(QString::fromUtf8(e.what()));
    }
    if (!outcome.error.failed()) {
      outcome.movedTo = QDir::toNativeSeparators(target);
      break;
    }
    if (outcome.error.cause != FileError::Cause::alreadyExists) break;
  }
  return outcome;
}

}  // namespace

QString PreferencesStore::setAsideName(const QDateTime& now, int attempt) {
  // Two set-asides within one second get a count after the time rather than share a name.
  const QString base = QFileInfo(QString::fromLatin1(fileName)).completeBaseName();
  const QString count = attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString();
  return base + QStringLiteral(".broken-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + count + QStringLiteral(".json");
}

QCoro::Task<PreferencesStore::SetAside> PreferencesStore::setAsideUnreadableFile(QDateTime now) {
  SetAside outcome;
  std::optional<QString> path;
  std::shared_ptr<PreferencesFileAccess> access = PreferencesStore::services().preferencesFileAccess();
  try {
    path = filePath();
    if (!path) outcome.error = FileError::plain(QStringLiteral("Unable to determine where preferences are stored."));
  } catch (const std::exception& e) {
    outcome.error = FileError::plain(QString::fromUtf8(e.what()));
  }
  if (!outcome.error.failed() && !access) outcome.error = FileError::plain(QStringLiteral("No preferences store is registered."));
  // The store to empty is the one of the services that moved its file.
  const std::weak_ptr<PreferencesStoreState> owner = PreferencesStore::services().store();
  if (!outcome.error.failed()) {
    const QString file = *path;
    // After the writes already asked for, on the thread that makes them.
    QFuture<SetAside> moving = QtConcurrent::run(&fileThread(), [access, file, now] { return moveAside(*access, file, now); });
    outcome = co_await moving;
  }
  if (outcome.error.failed()) {
    debug_console::print(QStringLiteral("Could not move the unreadable store file \"%1\" aside; nothing was changed: %2")
                             .arg(outcome.file, outcome.error.text));
    co_return outcome;
  }
  if (const std::shared_ptr<PreferencesStoreState> state = owner.lock()) startEmpty(*state);
  debug_console::print(QStringLiteral("The unreadable store file \"%1\" was moved to \"%2\"; the store starts empty.")
                           .arg(outcome.file, outcome.movedTo));
  co_return outcome;
}
