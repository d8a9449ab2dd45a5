#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <string>

// The JSON text forms the store writes: no white space, only what RFC 8259 requires escaped.
namespace json_text {

using ordered_json = nlohmann::ordered_json;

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
