#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One photo set: a name and the full paths of its photos, in showing order. Screens share one
// object by pointer, because the editor changes the very set the list beneath it shows.
class PhotoModel {
 public:
  PhotoModel() = default;
  PhotoModel(QString title, QStringList photoPathList)
      : title(std::move(title)), photoPathList(std::move(photoPathList)) {}

  // {"title": ..., "photoPathList": [...]}, in that member order.
  nlohmann::ordered_json toJson() const;
  // Throws std::invalid_argument unless `json` is an object with a "title" string and a
  // "photoPathList" array; other members are ignored.
  static PhotoModel fromJson(const nlohmann::ordered_json& json);

  QString title;
  QStringList photoPathList;
};

using PhotoModelPtr = std::shared_ptr<PhotoModel>;

// Every set from its JSON text, as new objects in the same order. Throws json_text::DecodeError or
// std::invalid_argument when any text is not a set: there is no partial list.
QList<PhotoModelPtr> decodePhotoModels(const QStringList& texts);
// The JSON text of every set, in list order.
QStringList encodePhotoModels(const QList<PhotoModelPtr>& photoModels);

// Frees a list of sets on a worker thread: a thousand sets hold tens of thousands of path texts,
// and freeing them on the UI thread would hold it up for milliseconds.
void releaseOffUiThread(std::optional<QList<PhotoModelPtr>> sets);
