// CTest labels: text_and_files

// Names in a set's folder: folder names Windows accepts, distinct photo names, names that stay inside.
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "sets/transfer/set_folder.h"

namespace {

// Each forbidden or control character becomes one underscore, outer spaces and trailing dots go,
// and a title with nothing left becomes セット. Device names get a leading underscore in either case
// and even with an extension, as con and LPT1.txt show.
TEST(SetFolder, FolderNamesFromTitlesAreSafeOnWindows) {
  // Must stay longer than maxFolderNameLength, or its row would expect more characters than the
  // title has.
  const QString longTitle(100, QChar(u'宴'));
  const struct {
    QString title, folder;
  } cases[] = {
      {QStringLiteral("忘年会 2026"), QStringLiteral("忘年会 2026")},
      {QStringLiteral("A/B\\C:D*E?F\"G<H>I|J"), QStringLiteral("A_B_C_D_E_F_G_H_I_J")},
      {QStringLiteral("  二次会...  "), QStringLiteral("二次会")},
      {QString(), QStringLiteral("セット")},
      {QStringLiteral("..."), QStringLiteral("セット")},
      {QStringLiteral("con"), QStringLiteral("_con")},
      {QStringLiteral("LPT1.txt"), QStringLiteral("_LPT1.txt")},
      {QStringLiteral("行\n改\t"), QStringLiteral("行_改_")},
      {longTitle, QString(set_folder::maxFolderNameLength, QChar(u'宴'))},
      {QString(59, QChar(u'a')) + QStringLiteral("😀"), QString(59, QChar(u'a'))},  // no half of a surrogate pair
  };
  for (const auto& c : cases) EXPECT_EQ(set_folder::safeFolderName(c.title), c.folder) << c.title.toStdString();
}

// Names are compared without regard to case, yet each result keeps its own spelling, and both
// slash kinds end a folder part.
TEST(SetFolder, SameFileNamesFromOtherFoldersGetNumbers) {
  // Order matters: the second path takes IMG_0001-2.jpg, so the third moves on to -3, and the
  // fourth, really named IMG_0001-2.jpg, finds that name taken and becomes IMG_0001-2-2.jpg.
  EXPECT_EQ(set_folder::distinctFileNames({QStringLiteral("/a/IMG_0001.jpg"), QStringLiteral("C:\\b\\IMG_0001.jpg"),
                                           QStringLiteral("/c/img_0001.JPG"), QStringLiteral("/d/IMG_0001-2.jpg"),
                                           QStringLiteral("/e/メモ")}),
            (QStringList{QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0001-2.jpg"), QStringLiteral("img_0001-3.JPG"),
                         QStringLiteral("IMG_0001-2-2.jpg"), QStringLiteral("メモ")}));
}

// Only a whole ".." part climbs, so a..b.jpg passes, while 旅行/../../a.jpg goes down one level and
// up two, and c:a.jpg names a drive without any slash.
TEST(SetFolder, OnlyPlainPhotoNamesInsideTheFolderAreUsable) {
  using set_folder::NameFault;
  // The last two rows sit on the length limit: ".jpg" adds 4, giving exactly maxNameLength, then
  // one more.
  const struct {
    QString name;
    NameFault fault;
  } cases[] = {
      {QStringLiteral("写真.jpg"), NameFault::none},
      {QStringLiteral("旅行/写真.JPEG"), NameFault::none},
      {QStringLiteral("旅行\\写真.png"), NameFault::none},
      {QStringLiteral("a..b.jpg"), NameFault::none},
      {QStringLiteral("/etc/passwd"), NameFault::leadsOut},
      {QStringLiteral("\\\\server\\share\\a.jpg"), NameFault::leadsOut},
      {QStringLiteral("C:\\a.jpg"), NameFault::leadsOut},
      {QStringLiteral("c:a.jpg"), NameFault::leadsOut},
      {QStringLiteral("../a.jpg"), NameFault::leadsOut},
      {QStringLiteral("旅行/../../a.jpg"), NameFault::leadsOut},
      {QStringLiteral("..\\a.jpg"), NameFault::leadsOut},
      {QStringLiteral(".."), NameFault::leadsOut},
      // Inside the folder, but no name the app writes: refused for what they are, not as outside.
      {QStringLiteral("sub/../01.jpg"), NameFault::notPlain},
      {QStringLiteral("./01.jpg"), NameFault::notPlain},
      {QStringLiteral("旅行//a.jpg"), NameFault::notPlain},
      {QString(), NameFault::notPlain},
      {QStringLiteral("セット.pikarimo.json"), NameFault::notAPhoto},
      {QStringLiteral("メモ.txt"), NameFault::notAPhoto},
      {QStringLiteral("写真"), NameFault::notAPhoto},
      {QString(set_folder::maxNameLength - 4, u'x') + QStringLiteral(".jpg"), NameFault::none},
      {QString(set_folder::maxNameLength - 3, u'x') + QStringLiteral(".jpg"), NameFault::tooLong},
  };
  // Cut to 80 characters so that a failing length row stays readable.
  for (const auto& c : cases) EXPECT_EQ(set_folder::faultOf(c.name), c.fault) << c.name.left(80).toStdString();
}

}  // namespace
