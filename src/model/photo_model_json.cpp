/*
 * Turns photo sets into JSON texts and back, one text per set. Encoding goes from set to
 * ordered_json to UTF-8 text to QString; decoding runs those steps backwards and checks the shape
 * on the way. No state is kept between calls, and errors reach the caller as exceptions.
 */
#include "model/photo_model_json.h"

#include <stdexcept>

#include "platform/store/json_text.h"

using nlohmann::ordered_json;

namespace photo_model_json {

ordered_json toJson(const PhotoModel& set) {
  ordered_json paths = ordered_json::array();
  for (const QString& path : set.photoPathList) paths.push_back(json_text::toUtf8(path));
  ordered_json json = ordered_json::object();
  // ordered_json keeps insertion order, so these two assignments fix the member order in the text.
  json["title"] = json_text::toUtf8(set.title);
  json["photoPathList"] = std::move(paths);
  return json;
}

PhotoModel fromJson(const ordered_json& json) {
  if (!json.is_object()) throw std::invalid_argument("A photo set is not a JSON object.");
  const auto title = json.find("title");
  // The end check must come first, because an end iterator may not be dereferenced.
  if (title == json.end() || !title->is_string())
    throw std::invalid_argument("A photo set has no \"title\" string.");
  const auto paths = json.find("photoPathList");
  if (paths == json.end() || !paths->is_array())
    throw std::invalid_argument("A photo set has no \"photoPathList\" array.");

  PhotoModel model;
  model.title = json_text::fromUtf8(title->get_ref<const std::string&>());
  model.photoPathList.reserve(static_cast<qsizetype>(paths->size()));
  // For example, ["a.png", 5] gives the paths "a.png" and "5"; encoded again, the 5 is a string.
  for (const ordered_json& path : *paths) {
    // A foreign non-text entry keeps its JSON text, so it is still visible and nothing crashes.
    model.photoPathList.append(
        json_text::fromUtf8(path.is_string() ? path.get_ref<const std::string&>() : json_text::encode(path)));
  }
  return model;
}

}  // namespace photo_model_json

QList<PhotoModelPtr> decodePhotoModels(const QStringList& texts) {
  QList<PhotoModelPtr> photoModels;
  photoModels.reserve(texts.size());
  for (const QString& text : texts)
    photoModels.append(std::make_shared<PhotoModel>(photo_model_json::fromJson(json_text::decode(json_text::toUtf8(text)))));
  return photoModels;
}

QStringList encodePhotoModels(const QList<PhotoModelPtr>& photoModels) {
  QStringList texts;
  texts.reserve(photoModels.size());
  // Each pointer is dereferenced unchecked, so the list must hold no null.
  for (const PhotoModelPtr& photoModel : photoModels)
    texts.append(json_text::fromUtf8(json_text::encode(photo_model_json::toJson(*photoModel))));
  return texts;
}
