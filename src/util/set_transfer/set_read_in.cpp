/*
 * Turns a chosen folder or set file into a PhotoModel of full native paths, or into an Outcome
 * that tells why it could not. read() checks the file, then its JSON, then the names, and returns
 * at the first stage that fails, so the set is filled in only at the very end. Within the last
 * stage it goes through all names before refusing, so one Outcome can list several. readAsync()
 * runs the same function on the given pool and resumes its caller with the result.
 */
#include "util/set_transfer/set_read_in.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

#include "platform/images/image_files.h"
#include "platform/store/json_text.h"
#include "platform/store/preferences_file_access.h"
#include "util/set_transfer/set_folder.h"

namespace set_read_in {

namespace {

// Takes the outcome by value, so what read() has filled in so far, such as setFile, goes along
// with the refusal.
Outcome refused(Outcome outcome, Refusal refusal, const QString& error, QStringList names = {}) {
  outcome.refusal = refusal;
  outcome.error = error;
  outcome.names = std::move(names);
  return outcome;
}

// The set's names, each a text: a set file is the store's JSON form of a set with names for paths.
std::optional<QStringList> namesOf(const nlohmann::ordered_json& json, QString& title, QString& error) {
  try {
    const PhotoModel model = PhotoModel::fromJson(json);
    // The model's list holds only texts, so whether an entry was a number such as 5 shows only in
    // the JSON. The throw ends in the catch below and becomes the error text.
    for (const auto& entry : json.at("photoPathList")) {
      if (!entry.is_string()) throw std::invalid_argument("A photo name is not a string.");
    }
    title = model.title;
    return model.photoPathList;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return std::nullopt;
  }
}

// True when `path` is inside `root`; both canonical.
bool isInside(const QString& path, const QString& root) {
  // Without the closing slash, /a/set would also match /a/set2/1.jpg. A root such as / already
  // ends in one.
  const QString prefix = root.endsWith(u'/') ? root : root + u'/';
#ifdef Q_OS_WIN
  return path.startsWith(prefix, Qt::CaseInsensitive);
#else
  return path.startsWith(prefix);
#endif
}

}  // namespace

Outcome read(const QString& folderOrSetFile) {
  Outcome outcome;
  const QFileInfo chosen(folderOrSetFile);
  const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
  const QString setFile = chosen.isDir() ? QDir(folder).filePath(set_folder::setFileName) : chosen.absoluteFilePath();
  outcome.setFile = QDir::toNativeSeparators(setFile);

  const PreferencesFileAccess::Read file = readRegularFile(setFile);
  if (!file.exists) return refused(outcome, Refusal::noSetFile, setFile + QStringLiteral(": not found"));
  if (!file.error.isEmpty()) return refused(outcome, Refusal::unreadable, setFile + QStringLiteral(": ") + file.error);
  if (file.bytes.size() > set_folder::maxSetFileBytes)
    return refused(outcome, Refusal::malformed, setFile + QStringLiteral(": larger than a set file can be"));
  nlohmann::ordered_json json;
  try {
    json = json_text::decode(std::string_view(file.bytes.constData(), size_t(file.bytes.size())));
  } catch (const std::exception& e) {
    return refused(outcome, Refusal::malformed, setFile + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
  QString title, error;
  const std::optional<QStringList> names = namesOf(json, title, error);
  if (!names) return refused(outcome, Refusal::malformed, setFile + QStringLiteral(": ") + error);

  // Resolved like the photos' paths below, or a folder that is itself reached through a link would
  // seem to hold none of its photos.
  const QString root = QFileInfo(folder).canonicalFilePath();
  QStringList outside, missing, paths, reasons;
  for (const QString& name : *names) {
    const QString path = QDir(folder).filePath(name);
    const QString unsafe = set_folder::unsafeRelativeName(name);
    const QFileInfo info(path);
    if (!unsafe.isEmpty()) {
      outside.append(name);
      reasons.append(name + QStringLiteral(": ") + unsafe);
    } else if (!info.exists()) {
      // Tested before the link check, because canonicalFilePath() is empty for a file that does
      // not exist and the name would then count as outside.
      missing.append(name);
    } else if (!isInside(info.canonicalFilePath(), root)) {
      // A link may point anywhere; only what ends up inside the folder is the set's.
      outside.append(name);
      reasons.append(name + QStringLiteral(": leads to ") + info.canonicalFilePath());
    } else if (!info.isFile()) {
      // A name that leads to a folder counts as a missing photo.
      missing.append(name);
    } else {
      paths.append(QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath())));
    }
  }
  // Names that lead outside take precedence: when both lists have entries, only these are
  // reported.
  if (!outside.isEmpty()) return refused(outcome, Refusal::outside, reasons.join(QStringLiteral("; ")), outside);
  if (!missing.isEmpty())
    return refused(outcome, Refusal::missingPhoto, QStringLiteral("Not found in ") + folder + QStringLiteral(": ") + missing.join(QStringLiteral(", ")), missing);
  outcome.set = PhotoModel(title, paths);
  return outcome;
}

QCoro::Task<Outcome> readAsync(QThreadPool& folderReads, QString folderOrSetFile) {
  QFuture<Outcome> reading = QtConcurrent::run(&folderReads, [folderOrSetFile] { return read(folderOrSetFile); });
  Outcome outcome = co_await reading;
  co_return outcome;
}

}  // namespace set_read_in
