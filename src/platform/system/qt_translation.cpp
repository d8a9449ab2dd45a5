/*
 * Tries the given folders in order and stops at the first translation that loads and installs, so
 * a copy beside the executable wins over Qt's own.
 */
#include "platform/system/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/system/debug_console.h"

namespace qt_translation {

QStringList folders() {
  // applicationDirPath() needs the application object to exist already.
  return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool installJapanese(QCoreApplication& app, const QStringList& folders) {
  const QString file = QString::fromLatin1(japaneseFile);
  for (const QString& folder : folders) {
    // Owned by the application, so an installed translator stays alive while Qt uses it.
    auto* translator = new QTranslator(&app);
    if (translator->load(file, folder) && QCoreApplication::installTranslator(translator)) return true;
    delete translator;
  }
  debug_console::print(QStringLiteral("Qt's Japanese translation (%1.qm) was not found in %2; Qt's own texts stay in English.")
                           .arg(file, folders.join(QStringLiteral(", "))));
  return false;
}

}  // namespace qt_translation
