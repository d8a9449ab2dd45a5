// CTest labels: text_and_files

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/photo_model_json.h"
#include "platform/store/json_text.h"
#include "support/qt_printers.h"

using nlohmann::ordered_json;

namespace {

// Joins the model's JSON form and the store's text encoder, so the expected texts depend on both.
std::string encoded(const PhotoModel& model) { return json_text::encode(photo_model_json::toJson(model)); }

TEST(PhotoModelJson, EncodesCompactlyWithOnlyTheRequiredEscapes) {
  struct Case {
    PhotoModel model;
    std::string text;
  };
  const Case cases[] = {
      {PhotoModel(QString(""), {}), R"({"title":"","photoPathList":[]})"},
      {PhotoModel(QStringLiteral("say \"hi\""), {QStringLiteral("/a b/1.jpg")}),
       R"({"title":"say \"hi\"","photoPathList":["/a b/1.jpg"]})"},
      {PhotoModel(QStringLiteral("C:\\photos\\"), {QStringLiteral("C:\\Users\\花子\\1.jpg"), QStringLiteral("D:\\2.png")}),
       R"({"title":"C:\\photos\\","photoPathList":["C:\\Users\\花子\\1.jpg","D:\\2.png"]})"},
      {PhotoModel(QStringLiteral("line\nbreak\ttab\x01"), {}), R"({"title":"line\nbreak\ttab\u0001","photoPathList":[]})"},
      {PhotoModel(QStringLiteral("ピカリモ／夏の旅 😀 é"), {}), R"({"title":"ピカリモ／夏の旅 😀 é","photoPathList":[]})"},
      {PhotoModel(QStringLiteral("same"), {QStringLiteral("p"), QStringLiteral("p")}),
       R"({"title":"same","photoPathList":["p","p"]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encoded(c.model), c.text);
    // Reads the expected text, not the encoder's output, so a mistake made alike in both
    // directions cannot cancel out.
    const PhotoModel back = photo_model_json::fromJson(ordered_json::parse(c.text));
    EXPECT_EQ(back.title, c.model.title) << c.text;
    EXPECT_EQ(back.photoPathList, c.model.photoPathList) << c.text;
  }
}

TEST(PhotoModelJson, ReadsMembersInAnyOrderAndIgnoresOthers) {
  const PhotoModel model = photo_model_json::fromJson(
      ordered_json::parse(R"({"extra":{"x":1},"photoPathList":["b","a"],"title":"t","more":null})"));
  EXPECT_EQ(model.title, QStringLiteral("t"));
  EXPECT_EQ(model.photoPathList, QStringList({"b", "a"}));
  // Writing puts the title first again and drops the members that were ignored.
  EXPECT_EQ(encoded(model), R"({"title":"t","photoPathList":["b","a"]})");
}

// An entry that is not a string does not fail the reading here: 5 becomes the text "5". namesOf()
// in set_read_in.cpp is stricter and refuses such a set.
TEST(PhotoModelJson, KeepsForeignPathEntriesAsTheirJsonText) {
  const PhotoModel model =
      photo_model_json::fromJson(ordered_json::parse(R"({"title":"t","photoPathList":["ok",5,null,{"a":[true]}]})"));
  EXPECT_EQ(model.photoPathList, QStringList({"ok", "5", "null", R"({"a":[true]})"}));
}

// Both members must be there, the title as a string and the paths as an array.
TEST(PhotoModelJson, RefusesWhatIsNotASet) {
  const char* texts[] = {
      R"([])",
      R"("text")",
      R"({"photoPathList":[]})",
      R"({"title":null,"photoPathList":[]})",
      R"({"title":1,"photoPathList":[]})",
      R"({"title":"t"})",
      R"({"title":"t","photoPathList":"a.jpg"})",
      R"({"title":"t","photoPathList":{}})",
  };
  // The JSON library's own exceptions do not derive from std::invalid_argument, so one that
  // escaped from fromJson() would fail this check.
  for (const char* text : texts) EXPECT_THROW(photo_model_json::fromJson(ordered_json::parse(text)), std::invalid_argument) << text;
}

}  // namespace
