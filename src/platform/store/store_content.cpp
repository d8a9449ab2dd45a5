/*
 * Turns the store file's bytes into a StoreContent and builds the member name for a key. decode
 * parses the text, keeps the whole object, then sorts the members under the prefix into lists or
 * otherKeys by the shape of their value. Members without the prefix stay in the object alone.
 */
#include "platform/store/store_content.h"

#include <string_view>

#include "platform/store/json_text.h"

using nlohmann::ordered_json;

namespace store_content {

namespace {

// An empty array passes, so its key gets an empty list; a single other entry, as in ["a", 1],
// sends the whole member to otherKeys.
bool isListOfTexts(const ordered_json& value) {
  if (!value.is_array()) return false;
  for (const ordered_json& entry : value)
    if (!entry.is_string()) return false;
  return true;
}

// Call it only after isListOfTexts has accepted the value: get_ref throws on an entry that is not
// a string.
QStringList texts(const ordered_json& list) {
  QStringList result;
  result.reserve(static_cast<qsizetype>(list.size()));
  for (const ordered_json& text : list) result.append(json_text::fromUtf8(text.get_ref<const std::string&>()));
  return result;
}

}  // namespace

StoreContent decode(const QByteArray& bytes) {
  StoreContent content;
  if (bytes.isEmpty()) return content;
  ordered_json decoded = json_text::decode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  if (!decoded.is_object())
    throw NotAnObject(std::string("its top level is ") + decoded.type_name() + ", not an object");
  content.object = std::move(decoded);
  const std::string_view prefix = keyPrefix;
  for (auto member = content.object.cbegin(); member != content.object.cend(); ++member) {
    const std::string& name = member.key();
    const ordered_json& value = member.value();
    if (name.size() < prefix.size() || std::string_view(name).substr(0, prefix.size()) != prefix) continue;
    const QString key = json_text::fromUtf8(name.substr(prefix.size()));
    if (isListOfTexts(value)) {
      content.lists.insert(key, texts(value));
    } else {
      content.otherKeys.insert(key);
    }
  }
  return content;
}

std::string memberName(const QString& key) { return keyPrefix + json_text::toUtf8(key); }

}  // namespace store_content
