#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/store/json_text.h"

// The store file's content as the store holds it in memory.
struct StoreContent {
  // The file's whole object, foreign members included, in their order.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // Every member under the key prefix whose value is a list of texts, by key without the prefix,
  // ready to hand out: copies of a QStringList share their data, so a read costs nothing.
  QHash<QString, QStringList> lists;
  // Keys whose member holds something other than a list of texts.
  QSet<QString> otherKeys;
};

namespace store_content {

// Valid JSON whose top level is not an object (an array, null, a text, a number): not a file the
// store wrote, so, like text that is not JSON, it is refused and never written over.
class NotAnObject : public json_text::DecodeError {
 public:
  using json_text::DecodeError::DecodeError;
};

// Members whose names begin with it are the store's keys; the rest are kept only to write back.
inline constexpr char keyPrefix[] = "pkrmapp.";

// The store's content from the file's bytes; empty bytes give empty content. Throws
// json_text::DecodeError for text that is not valid JSON, and NotAnObject for any other top level.
StoreContent decode(const QByteArray& bytes);

// The member name of a key.
std::string memberName(const QString& key);

}  // namespace store_content
