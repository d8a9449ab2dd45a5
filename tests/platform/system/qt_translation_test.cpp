// CTest labels: text_and_files

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

#include "platform/system/qt_translation.h"
#include "support/console_capture.h"

namespace {

// Translators act on the whole application, which outlives a test, so TearDown takes them off
// again and the next test starts with Qt's English texts.
class QtTranslation : public ::testing::Test {
 protected:
  void TearDown() override {
    // findChildren returns a list of its own, so deleting a child inside the loop does not disturb
    // the iteration.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
  // The texts of a line edit's right-click menu.
  static QStringList contextMenuTexts() {
    QLineEdit edit;
    // The caller owns this menu. It is built anew on each call, so its texts come from the
    // translators installed at that moment.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
      if (!action->isSeparator()) texts << action->text();
    return texts;
  }
};

TEST_F(QtTranslation, QtsOwnTextsAreJapaneseFromEitherFolder) {
  const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  ASSERT_TRUE(QFile::exists(qtFolder + QStringLiteral("/qtbase_ja.qm"))) << "qt6-translations-l10n is not installed";
  EXPECT_EQ(qt_translation::folders(),
            (QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/translations"), qtFolder}));
  // The baseline: without it, a match further down could not be put down to installJapanese.
  EXPECT_TRUE(contextMenuTexts().filter(QStringLiteral("元に戻す")).isEmpty());

  ConsoleCapture console;
  EXPECT_TRUE(qt_translation::installJapanese(*qApp, qt_translation::folders()));
  const QStringList texts = contextMenuTexts();
  EXPECT_EQ(texts.filter(QStringLiteral("元に戻す")).size(), 1) << texts.join(u' ').toStdString();
  EXPECT_EQ(texts.filter(QStringLiteral("貼り付け")).size(), 1);
  // Called by hand to drop the first translator; otherwise the second half would be Japanese
  // without reading the copied file. The framework calls it again at the end of the test.
  TearDown();

  // Shipped beside the executable, as the Windows build does, and nowhere else.
  QTemporaryDir beside;
  ASSERT_TRUE(QFile::copy(qtFolder + QStringLiteral("/qtbase_ja.qm"), beside.filePath(QStringLiteral("qtbase_ja.qm"))));
  // The first folder does not exist, so the search has to go on to the second.
  EXPECT_TRUE(qt_translation::installJapanese(*qApp, {beside.filePath(QStringLiteral("translations")), beside.path()}));
  EXPECT_EQ(contextMenuTexts().filter(QStringLiteral("元に戻す")).size(), 1);
  EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(QtTranslation, AMissingFileLeavesQtsTextsInEnglishWithAConsoleLine) {
  QTemporaryDir empty;
  const QStringList folders{empty.filePath(QStringLiteral("translations")), empty.path()};
  ConsoleCapture console;
  EXPECT_FALSE(qt_translation::installJapanese(*qApp, folders));
  EXPECT_EQ(console.lines(), QStringList{QStringLiteral("Qt's Japanese translation (qtbase_ja.qm) was not found in %1; "
                                                      "Qt's own texts stay in English.")
                                           .arg(folders.join(QStringLiteral(", ")))});
  // A failed install must not leave a translator behind as a child of the application.
  EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
  EXPECT_EQ(contextMenuTexts().filter(QStringLiteral("&Undo")).size(), 1);
}

}  // namespace
