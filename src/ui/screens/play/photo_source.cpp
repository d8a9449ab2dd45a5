/*
 * Backs the two factories with file-local classes: one resolves bundled sample images by index,
 * the other looks up paths in a shared model at every call.
 */
#include "ui/screens/play/photo_source.h"

#include "platform/system/assets.h"

namespace {

class SampleSource final : public PhotoSource {
 public:
  int count() const override { return assets::sampleCount; }
  QString filePath(int k) const override {
    return k >= 0 && k < count() ? assets::resolve(assets::sampleImagePath(k)) : QString();
  }
};

class ModelSource final : public PhotoSource {
 public:
  explicit ModelSource(PhotoModelPtr model) : model_(std::move(model)) {}
  int count() const override { return model_ ? int(model_->photoPathList.size()) : 0; }
  // A null model counts as 0, so this range check also keeps model_ from being dereferenced and
  // at() inside the list.
  QString filePath(int k) const override { return k >= 0 && k < count() ? model_->photoPathList.at(k) : QString(); }

 private:
  PhotoModelPtr model_;
};

}  // namespace

std::shared_ptr<PhotoSource> PhotoSource::sample() { return std::make_shared<SampleSource>(); }

std::shared_ptr<PhotoSource> PhotoSource::of(PhotoModelPtr model) {
  return std::make_shared<ModelSource>(std::move(model));
}
