#include "sets/transfer/set_read_in.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

#include "platform/store/json_text.h"
#include "platform/store/preferences_file_access.h"
#include "platform/system/debug_console.h"

namespace set_read_in {

namespace {

using json_text::ordered_json;

// Names of a refusal that the console line spells out; the rest are counted.
constexpr qsizetype maxNamesQuoted = 10;

Outcome refused(Outcome outcome, Refusal refusal, const QString& error, QStringList names = {}) {
  outcome.refusal = refusal;
  outcome.error = error;
  outcome.names = std::move(names);
  return outcome;
}

// "name: why; name: why; ... and N more", each name quoted within bounds.
QString reasonsLine(const QStringList& names, const QStringList& reasons, const QString& separator = QStringLiteral("; ")) {
  QStringList shown;
  for (qsizetype i = 0; i < names.size() && i < maxNamesQuoted; ++i)
    shown.append(debug_console::quoted(names[i]) + (reasons.isEmpty() ? QString() : QStringLiteral(": ") + reasons[i]));
  QString line = shown.join(separator);
  if (names.size() > maxNamesQuoted) line += separator + QStringLiteral("and %1 more").arg(names.size() - maxNamesQuoted);
  return line;
}

// "name, name, ... and N more".
QString namesLine(const QStringList& names) { return reasonsLine(names, {}, QStringLiteral(", ")); }

// True when a JSON string is longer than `max` characters (UTF-16 units, as the app counts),
// found without turning a huge string into a text: each character takes one to three bytes per unit.
bool longerThan(const ordered_json& text, int max) {
  const std::string& utf8 = text.get_ref<const std::string&>();
  if (utf8.size() <= size_t(max)) return false;
  if (utf8.size() > size_t(max) * 3) return true;
  return json_text::fromUtf8(utf8).size() > max;
}

// The first and last bytes of a long UTF-8 string as a text, cut between characters.
QString excerpt(const std::string& utf8) {
  constexpr size_t each = 600;
  if (utf8.size() <= 2 * each) return json_text::fromUtf8(utf8);
  const auto continues = [&](size_t i) { return (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80; };
  size_t head = each;
  while (head > 0 && continues(head)) --head;
  size_t tail = utf8.size() - each;
  while (tail < utf8.size() && continues(tail)) ++tail;
  return json_text::fromUtf8(utf8.substr(0, head)) + QStringLiteral("…") + json_text::fromUtf8(utf8.substr(tail));
}

// True when `path` is inside `root`; both canonical.
bool isInside(const QString& path, const QString& root) {
  const QString prefix = root.endsWith(u'/') ? root : root + u'/';
#ifdef Q_OS_WIN
  return path.startsWith(prefix, Qt::CaseInsensitive);
#else
  return path.startsWith(prefix);
#endif
}

Outcome readChecked(Outcome outcome, const QString& folder, const QString& setFile) {
  nlohmann::ordered_json json;
  {
    // The file's bytes go as soon as they are decoded: the two are never held longer than that.
    PreferencesFileAccess::Read file = readRegularFile(setFile, set_folder::maxSetFileBytes);
    if (!file.exists) return refused(outcome, Refusal::noSetFile, setFile + QStringLiteral(": not found"));
    if (file.tooLarge) return refused(outcome, Refusal::tooLarge, setFile + QStringLiteral(": ") + file.error);
    if (!file.error.isEmpty()) return refused(outcome, Refusal::unreadable, setFile + QStringLiteral(": ") + file.error);
    try {
      json = json_text::decode(std::string_view(file.bytes.constData(), size_t(file.bytes.size())));
    } catch (const std::exception& e) {
      return refused(outcome, Refusal::malformed, setFile + QStringLiteral(": ") + debug_console::quoted(QString::fromUtf8(e.what())));
    }
  }
  const auto malformed = [&](const QString& why) { return refused(outcome, Refusal::malformed, setFile + QStringLiteral(": ") + why); };
  if (!json.is_object()) return malformed(QStringLiteral("A photo set is not a JSON object."));
  const auto title = json.find("title");
  const auto list = json.find("photoPathList");
  if (title == json.end() || !title->is_string()) return malformed(QStringLiteral("A photo set has no \"title\" string."));
  if (list == json.end() || !list->is_array()) return malformed(QStringLiteral("A photo set has no \"photoPathList\" array."));
  for (const auto& entry : *list)
    if (!entry.is_string()) return malformed(QStringLiteral("A photo name is not a string."));

  // Bounded before any of it becomes a text of the app's.
  if (list->size() > size_t(set_folder::maxPhotos))
    return refused(outcome, Refusal::tooManyPhotos,
                   setFile + QStringLiteral(": %1 photos, more than the %2 a set may hold").arg(list->size()).arg(set_folder::maxPhotos));
  if (longerThan(*title, set_folder::maxTitleLength))
    return refused(outcome, Refusal::titleTooLong,
                   setFile + QStringLiteral(": a title of %1 bytes, longer than %2 characters")
                                 .arg(title->get_ref<const std::string&>().size())
                                 .arg(set_folder::maxTitleLength));
  const QString setTitle = json_text::fromUtf8(title->get_ref<const std::string&>());
  QStringList outside, outsideWhy, bad, badWhy, missing, paths;
  QList<set_folder::NameFault> faults;
  const auto badName = [&](const QString& name, set_folder::NameFault fault) {
    bad.append(name);
    badWhy.append(set_folder::describe(fault));
    faults.append(fault);
  };
  QStringList names;
  for (const auto& entry : *list) {
    if (longerThan(entry, set_folder::maxNameLength)) {
      badName(excerpt(entry.get_ref<const std::string&>()), set_folder::NameFault::tooLong);
    } else {
      names.append(json_text::fromUtf8(entry.get_ref<const std::string&>()));
    }
  }
  json = nullptr;

  const QString root = QFileInfo(folder).canonicalFilePath();
  for (const QString& name : names) {
    const set_folder::NameFault fault = set_folder::faultOf(name);
    if (fault == set_folder::NameFault::leadsOut) {
      outside.append(name);
      outsideWhy.append(set_folder::describe(fault));
      continue;
    }
    if (fault != set_folder::NameFault::none) {
      badName(name, fault);
      continue;
    }
    const QFileInfo info(QDir(folder).filePath(name));
    if (!info.exists()) {
      missing.append(name);
    } else if (!isInside(info.canonicalFilePath(), root)) {
      // A link may point anywhere; only what ends up inside the folder is the set's.
      outside.append(name);
      outsideWhy.append(QStringLiteral("leads to ") + debug_console::quoted(info.canonicalFilePath()));
    } else if (!info.isFile()) {
      missing.append(name);
    } else {
      paths.append(QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath())));
    }
  }
  if (!outside.isEmpty()) return refused(outcome, Refusal::outside, reasonsLine(outside, outsideWhy), outside);
  if (!bad.isEmpty()) {
    outcome.faults = faults;
    return refused(outcome, Refusal::badName, reasonsLine(bad, badWhy), bad);
  }
  if (!missing.isEmpty())
    return refused(outcome, Refusal::missingPhoto, QStringLiteral("Not found in ") + folder + QStringLiteral(": ") + namesLine(missing), missing);
  outcome.set = PhotoModel(setTitle, paths);
  return outcome;
}

}  // namespace

Outcome read(const QString& folderOrSetFile) {
  Outcome outcome;
  try {
    const QFileInfo chosen(folderOrSetFile);
    const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    const QString setFile = chosen.isDir() ? QDir(folder).filePath(set_folder::setFileName) : chosen.absoluteFilePath();
    outcome.setFile = QDir::toNativeSeparators(setFile);
    return readChecked(outcome, folder, setFile);
  } catch (const std::exception& e) {
    // Out of memory or anything else unforeseen: still a refusal the host is told of.
    return refused(outcome, Refusal::unreadable, outcome.setFile + QStringLiteral(": ") + debug_console::quoted(QString::fromUtf8(e.what())));
  } catch (...) {
    return refused(outcome, Refusal::unreadable, outcome.setFile + QStringLiteral(": an unknown error"));
  }
}

QCoro::Task<Outcome> readAsync(QThreadPool& folderReads, QString folderOrSetFile) {
  QFuture<Outcome> reading = QtConcurrent::run(&folderReads, [folderOrSetFile] { return read(folderOrSetFile); });
  Outcome outcome = co_await reading;
  co_return outcome;
}

}  // namespace set_read_in
