// libFuzzer target for the store file's decoder: whatever the bytes, decoding either refuses them
// or gives content that survives a save and a second load unchanged, foreign members included.
// Built and run by hand; see fuzz/README.md.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "model/photo_model_json.h"
#include "platform/store/json_text.h"
#include "platform/store/store_content.h"

using nlohmann::ordered_json;

namespace {

const QString kPhotoListKey = QStringLiteral("photoListKey");

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "round trip broken: %s\n", what);
  std::abort();
}

// The sets a load delivers; false when the load fails.
bool load(const StoreContent& content, QList<PhotoModelPtr>& sets) {
  const auto texts = content.lists.constFind(kPhotoListKey);
  if (texts == content.lists.cend()) return !content.object.contains(store_content::memberName(kPhotoListKey));
  try {
    sets = decodePhotoModels(*texts);
    return true;
  } catch (const json_text::DecodeError&) {
  } catch (const std::invalid_argument&) {
  }
  return false;
}

// The file a save of `sets` writes over `content`, as the store writes it.
QByteArray save(const StoreContent& content, const QList<PhotoModelPtr>& sets) {
  ordered_json object = content.object;
  ordered_json list = ordered_json::array();
  for (const QString& text : encodePhotoModels(sets)) list.push_back(json_text::toUtf8(text));
  object[store_content::memberName(kPhotoListKey)] = std::move(list);
  return QByteArray::fromStdString(json_text::encode(object));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  StoreContent first;
  try {
    first = store_content::decode(bytes);
  } catch (const json_text::DecodeError&) {
    return 0;  // refused as a whole: the app never writes over such a file
  }
  QList<PhotoModelPtr> sets;
  if (!load(first, sets)) return 0;

  StoreContent second;
  try {
    second = store_content::decode(save(first, sets));
  } catch (const json_text::DecodeError&) {
    fail("the saved file cannot be read");
  }
  QList<PhotoModelPtr> again;
  if (!load(second, again)) fail("the saved sets cannot be loaded");
  if (again.size() != sets.size()) fail("set count");
  for (qsizetype i = 0; i < sets.size(); ++i)
    if (again[i]->title != sets[i]->title || again[i]->photoPathList != sets[i]->photoPathList) fail("a set changed");

  // Every foreign member is still there, unchanged and in its place.
  const std::string listMember = store_content::memberName(kPhotoListKey);
  auto before = first.object.cbegin();
  auto after = second.object.cbegin();
  for (; before != first.object.cend(); ++before, ++after) {
    if (after == second.object.cend()) fail("a member is gone");
    if (before.key() != after.key()) fail("member order");
    if (before.key() != listMember && before.value() != after.value()) fail("a foreign member changed");
  }
  return 0;
}
