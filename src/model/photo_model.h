#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One photo set: a name and the full paths of its photos, in showing order. Screens share one
// object by pointer, because the editor changes the very set the list beneath it shows. Its JSON
// form is in model/photo_model_json.h.
class PhotoModel {
 public:
  PhotoModel() = default;
  PhotoModel(QString title, QStringList photoPathList)
      : title(std::move(title)), photoPathList(std::move(photoPathList)) {}

  QString title;
  QStringList photoPathList;
};

using PhotoModelPtr = std::shared_ptr<PhotoModel>;
