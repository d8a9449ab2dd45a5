/*
 * Makes the names a set is written out under and judges the names found in a set file. A title
 * becomes a folder name through safeFolderName, and numberedName settles clashes for folders and
 * photos alike; faultOf works in the other direction and reports the first fault it finds. All of
 * it works on text without looking at the disk, so a name without a fault may still belong to a
 * missing file or to a link.
 */
#include "sets/transfer/set_folder.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "platform/files/file_names.h"
#include "platform/images/image_files.h"

namespace set_folder {

namespace {

// An extension does not free a device name: "con.txt" matches, "console" does not.
bool isReservedDeviceName(const QString& name) {
  static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
  return device.match(name).hasMatch();
}

}  // namespace

// The order matters: cutting can expose a dot or space at the end, and stripping can leave a
// device name, so that check comes last. "CON. " is trimmed to "CON.", stripped to "CON" and
// returned as "_CON".
QString safeFolderName(const QString& title) {
  QString name;
  for (const QChar c : title) {
    const bool reserved = c.unicode() < 0x20 || file_names::charsNotInNames.contains(c);
    name.append(reserved ? QChar(u'_') : c);
  }
  name = name.trimmed();
  if (name.size() > maxFolderNameLength) name.truncate(maxFolderNameLength);
  // A cut must not leave half of a surrogate pair behind.
  if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
  while (!name.isEmpty() && (name.back() == u'.' || name.back() == u' ')) name.chop(1);
  if (name.isEmpty()) return QStringLiteral("セット");
  if (isReservedDeviceName(name)) name.prepend(u'_');
  return name;
}

QString numberedName(const QString& name, int n) {
  if (n <= 1) return name;
  // Only a dot after the first character starts an extension: "a.b.jpg" with 3 gives "a.b-3.jpg",
  // but ".jpg" with 2 gives ".jpg-2".
  const qsizetype dot = name.lastIndexOf(u'.');
  const qsizetype cut = dot > 0 ? dot : name.size();
  return name.left(cut) + QStringLiteral("-%1").arg(n) + name.mid(cut);
}

QStringList distinctFileNames(const QStringList& paths) {
  QSet<QString> taken;
  QStringList names;
  names.reserve(paths.size());
  for (const QString& path : paths) {
    const QString own = image_files::fileNameOf(path);
    QString name = own;
    // Each try numbers the original name, not the last try. Files named "p.jpg", "P.jpg" and
    // "p-2.jpg" become "p.jpg", "P-2.jpg" and "p-2-2.jpg".
    for (int n = 2; taken.contains(name.toCaseFolded()); ++n) name = numberedName(own, n);
    taken.insert(name.toCaseFolded());
    names.append(name);
  }
  return names;
}

NameFault faultOf(const QString& name) {
  if (name.size() > maxNameLength) return NameFault::tooLong;
  if (name.startsWith(u'/') || name.startsWith(u'\\')) return NameFault::leadsOut;
  if (name.size() >= 2 && name[1] == u':') return NameFault::leadsOut;
  // Walked part by part: a ".." that climbs above the folder leads out of it, one that comes back
  // down stays inside but is not a name the app ever writes.
  int depth = 0;
  bool plain = !name.isEmpty();
  const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
  for (const QString& part : parts) {
    if (part == QLatin1String("..")) {
      // "a/../../b" takes the depth through 1, 0 and -1 and leads out; "a/../b" never drops below
      // 0 and ends as notPlain.
      if (--depth < 0) return NameFault::leadsOut;
      plain = false;
    } else if (part.isEmpty() || part == QLatin1String(".")) {
      plain = false;
    } else {
      ++depth;
    }
  }
  if (!plain) return NameFault::notPlain;
  if (!image_files::hasImageName(image_files::fileNameOf(name))) return NameFault::notAPhoto;
  return NameFault::none;
}

QString describe(NameFault fault) {
  switch (fault) {
    case NameFault::none: return QStringLiteral("a usable name");
    case NameFault::leadsOut: return QStringLiteral("a path that leads out of the folder");
    case NameFault::notPlain: return QStringLiteral("not a plain name (empty, or with \".\", \"..\" or empty parts)");
    case NameFault::tooLong: return QStringLiteral("longer than %1 characters").arg(maxNameLength);
    case NameFault::notAPhoto: return QStringLiteral("not the name of a photo file");
  }
  return {};
}

}  // namespace set_folder
