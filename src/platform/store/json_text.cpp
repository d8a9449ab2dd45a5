#include "platform/store/json_text.h"

namespace json_text {

namespace {

// The offset of the first bracket that opens a level deeper than maxDepth, if any. Brackets inside
// strings do not count; text that is not JSON at all is left for the parser to refuse.
std::string_view::size_type tooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::string_view::size_type i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

ordered_json decode(std::string_view text) {
  if (const auto at = tooDeepAt(text); at != std::string_view::npos)
    throw DecodeError("nesting deeper than " + std::to_string(maxDepth) + " levels at byte " + std::to_string(at));
  try {
    return ordered_json::parse(text);
  } catch (const ordered_json::exception& e) {
    // Mostly parse errors, but a number too large for a double is refused as out of range.
    throw DecodeError(e.what());
  }
}

}  // namespace json_text
