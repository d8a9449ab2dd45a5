#pragma once

#include <QString>

#include <memory>

#include "model/photo_model.h"

// Where a play screen's photos come from: the sample set or a user's set. The user's set is read
// live, so a count taken at Start stays the loop's own.
class PhotoSource {
 public:
  virtual ~PhotoSource() = default;
  static std::shared_ptr<PhotoSource> sample();
  static std::shared_ptr<PhotoSource> of(PhotoModelPtr model);

  virtual int count() const = 0;
  // The file to decode for photo k; empty when there is no such photo.
  virtual QString filePath(int k) const = 0;
};
