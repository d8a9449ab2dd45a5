#include <gtest/gtest.h>

#include <QString>

#include "platform/debug_console.h"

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

}  // namespace
