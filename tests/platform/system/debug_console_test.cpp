// CTest labels: text_and_files

#include <gtest/gtest.h>

#include <QString>

#include "platform/system/debug_console.h"
#include "support/console_capture.h"

namespace {

TEST(DebugConsole, DebuggerTextIsTheLineInUtf16EndedByALineBreak) {
  struct Case {
    QString line;
    std::u16string text;
  };
  const Case cases[] = {
      {QStringLiteral("loadPhotoList"), u"loadPhotoList\n"},
      {QStringLiteral(""), u"\n"},
      // Japanese and a character beyond the basic plane (a surrogate pair) keep every code unit.
      {QStringLiteral("C:\\写真\\🎉.jpg"), u"C:\\写真\\🎉.jpg\n"},
      {QStringLiteral("Error saving preferences to disk: a\nb"), u"Error saving preferences to disk: a\nb\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(debug_console::debuggerText(c.line), c.text) << c.line.toStdString();
}

// Lines written together reach stderr exactly as the same lines written one by one would, and a
// test's sink still sees each of them.
TEST(DebugConsole, LinesWrittenTogetherAreTheLinesOneByOne) {
  const QStringList lines = {QStringLiteral("/写真/a.jpgは存在します"), QString(),
                             QStringLiteral("/写真/b.jpgが存在しません")};
  const QByteArray written = stderrWrittenBy([&lines] {
    debug_console::print(QStringLiteral("loadPhotoList"));
    debug_console::printAll(lines);
    debug_console::printAll({});
  });
  EXPECT_EQ(QString::fromUtf8(written),
            QStringLiteral("loadPhotoList\n/写真/a.jpgは存在します\n\n/写真/b.jpgが存在しません\n"));

  ConsoleCapture console;
  debug_console::printAll(lines);
  EXPECT_EQ(console.lines(), lines);
}

}  // namespace
