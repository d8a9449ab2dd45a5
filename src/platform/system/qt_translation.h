#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// Qt's own texts (a line edit's context menu, Qt's open-file dialog) in Japanese like the rest of
// the app, whatever the system's language.
namespace qt_translation {

inline constexpr auto japaneseFile = "qtbase_ja";

// Where Qt's translation may lie: a "translations" folder beside the executable, where the
// Windows build ships it, then Qt's own translations folder.
QStringList folders();

// Installs the first qtbase_ja.qm found in `folders` on `app`. Without one, Qt's texts stay in
// English and a console line says so. True when a translation was installed.
bool installJapanese(QCoreApplication& app, const QStringList& folders);

}  // namespace qt_translation
