// CTest labels: text_and_files

#include <gtest/gtest.h>

#include <QLabel>
#include <QRawFont>

#include <optional>

#include "platform/system/assets.h"
#include "support/qt_printers.h"
#include "ui/kit/header_row.h"
#include "ui/kit/theme.h"

namespace {

// The font file that renders `font`, told apart by the file's own naming table.
QString renderingFile(const QFont& font) {
  // fromFont() gives the font Qt really picked for the request, so a substitute chosen by the
  // platform shows up here, which comparing family names would miss.
  const QByteArray names = QRawFont::fromFont(font).fontTable("name");
  for (const char* file : {"assets/fonts/NotoSansJP_400Regular.ttf", "assets/fonts/NotoSansJP_900Black.ttf"}) {
    // The size of 20 has no bearing on the result, since a font table holds the same bytes at
    // every size.
    if (QRawFont(assets::resolve(QString::fromLatin1(file)), 20).fontTable("name") == names)
      return QString::fromLatin1(file).section(QLatin1Char('/'), -1);
  }
  // Text rather than an empty string, so a failed comparison reads plainly.
  return QStringLiteral("another file");
}

TEST(ThemeFont, AHeavyTitleIsRenderedByTheBlackFileAndOtherTextByTheRegularOne) {
  HeaderRow header(QStringLiteral("写真の追加・削除"));
  header.setMetrics(0, 1280.0 / 30);
  EXPECT_EQ(renderingFile(header.titleLabel()->font()), QStringLiteral("NotoSansJP_900Black.ttf"));
  // The weight must pick the file at whole and fractional sizes alike.
  for (const qreal size : {12.0, 42.5, 71.1}) {
    EXPECT_EQ(renderingFile(theme::font(size, true)), QStringLiteral("NotoSansJP_900Black.ttf")) << size;
    EXPECT_EQ(renderingFile(theme::font(size)), QStringLiteral("NotoSansJP_400Regular.ttf")) << size;
  }
}

TEST(ThemeFont, TheBlackFileIsReachedByAFamilyOfItsOwnWhereItHasOne) {
  struct Case {
    const char* fontDatabase;
    QStringList regular;
    QStringList black;
    std::optional<QString> heavyFamily;
  };
  const QString typographic = QStringLiteral("Noto Sans JP");
  const QString legacy = QStringLiteral("Noto Sans JP Black");
  // Each expected family is one that the Black file's list has and the Regular file's lacks:
  // {typographic, legacy} against {typographic} leaves legacy. With nothing left over, or an empty
  // Black list, the answer is nullopt.
  const Case cases[] = {
      {"both names (fontconfig)", {typographic}, {typographic, legacy}, legacy},
      {"legacy names (GDI)", {typographic}, {legacy}, legacy},
      {"typographic names only: weight 900 picks the file", {typographic}, {typographic}, std::nullopt},
      {"the Black file failed to load", {typographic}, {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(theme::familyOnlyIn(c.black, c.regular), c.heavyFamily) << c.fontDatabase;
}

}  // namespace
