// CTest labels: text_and_files

#include "support/editor_fixture.h"

namespace {

class NameFieldLengthTest : public EditorFixture {};

// QLineEdit's default limit of 32,767 characters would cut a longer stored title at the first edit.
TEST_F(NameFieldLengthTest, ATitleLongerThanTheFieldsDefaultLimitIsNeverCut) {
  QString title;
  while (title.size() < 40000) title += QStringLiteral("長い名前 long title ");
  title.truncate(40000);
  writeStoreFile(storeFileFor({{title, {"/1.jpg"}}}));
  EditScreen* s = openEditor(0);
  ASSERT_NE(s, nullptr);
  QLineEdit* edit = s->nameField()->lineEdit();
  EXPECT_EQ(edit->text().size(), 40000);
  edit->setFocus();
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_Backspace);
  type(s, QStringLiteral("末尾"));
  click(s->registerButton());
  EXPECT_EQ(savedFile(), storeFileFor({{title.chopped(1) + QStringLiteral("末尾"), {"/1.jpg"}}}));
}

}  // namespace
