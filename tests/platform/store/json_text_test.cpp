// CTest labels: text_and_files

#include <gtest/gtest.h>

#include <string>

#include "platform/store/json_text.h"

namespace {

// Feeds text to the JSON decoder and encoder at the edges of what they accept. Decoding must turn
// down bad or too deeply nested text with one exception type, DecodeError, while encoding must not
// fail on bad bytes. The nested texts are built around maxDepth, so the tests follow the limit if
// it changes.
std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonTextDecode, RefusesNestingDeeperThanTheLimitAndOnlyThat) {
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  };
  const int limit = json_text::maxDepth;
  // Depth means levels open at once, not brackets seen. The mixed case opens two levels per
  // repeat, 60,000 in all; the siblings reach limit - 1 each inside one outer array, so exactly
  // the limit, though they open nearly twice as many brackets.
  const Case cases[] = {
      {"arrays at the limit", nested(limit, "[", "1", "]"), false},
      {"arrays one deeper", nested(limit + 1, "[", "1", "]"), true},
      {"objects at the limit", nested(limit, "{\"a\":", "1", "}"), false},
      {"objects one deeper", nested(limit + 1, "{\"a\":", "1", "}"), true},
      {"mixed, deep", nested(30000, "[{\"x\":", "null", "}]"), true},
      {"brackets inside a string", "[\"" + std::string(5000, '[') + "\"]", false},
      {"escaped quote, then brackets in the string", "[\"\\\"" + std::string(5000, '{') + "\"]", false},
      {"siblings are not nested", "[" + nested(limit - 1, "[", "", "]") + "," + nested(limit - 1, "[", "", "]") + "]",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refused) {
      EXPECT_THROW(json_text::decode(c.text), json_text::DecodeError);
    } else {
      EXPECT_NO_THROW(json_text::decode(c.text));
    }
  }
}

TEST(JsonTextDecode, TextThatIsNotJsonIsADecodeError) {
  // The last two are well formed at first sight: a string holding a byte that UTF-8 never uses,
  // and a number too large for a double.
  for (const char* text : {"", "{", "[1,]", "{\"a\":1} x", "\"\xff\"", "[1e400]"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(json_text::decode(text), json_text::DecodeError);
  }
}

TEST(JsonTextEncode, ReplacesInvalidUtf8InsteadOfFailing) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xff
  // escape. The bad byte comes out as U+FFFD, three bytes in UTF-8.
  const json_text::ordered_json value = std::string("a\xff" "b");
  EXPECT_EQ(json_text::encode(value), "\"a\xef\xbf\xbd" "b\"");
}

}  // namespace
