#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QStringList>

#include "model/photo_model.h"

// A set's JSON form, as the store and a written-out set folder keep it.
namespace photo_model_json {

// {"title": ..., "photoPathList": [...]}, in that member order.
nlohmann::ordered_json toJson(const PhotoModel& set);
// Throws std::invalid_argument unless `json` is an object with a "title" string and a
// "photoPathList" array; other members are ignored.
PhotoModel fromJson(const nlohmann::ordered_json& json);

}  // namespace photo_model_json

// Every set from its JSON text, as new objects in the same order. Throws json_text::DecodeError or
// std::invalid_argument when any text is not a set: there is no partial list.
QList<PhotoModelPtr> decodePhotoModels(const QStringList& texts);
// The JSON text of every set, in list order.
QStringList encodePhotoModels(const QList<PhotoModelPtr>& photoModels);
