#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>
#include <string_view>

// The JSON text forms the store writes: no white space, only what RFC 8259 requires escaped.
namespace json_text {

using ordered_json = nlohmann::ordered_json;

// Text that is not valid JSON, or that nests deeper than maxDepth.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Far deeper than anything the app writes (three levels) or a person edits by hand. The JSON
// library copies and writes values recursively, so a file nested without bound would overflow the
// stack long after it was read; such text is refused as it is read.
inline constexpr int maxDepth = 512;

// The value of a JSON text. Throws DecodeError.
ordered_json decode(std::string_view text);

// Invalid UTF-8 (which only a foreign member could carry) becomes U+FFFD instead of aborting a save.
inline std::string encode(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

inline std::string toUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace json_text
