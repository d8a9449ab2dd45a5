#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <memory>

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
