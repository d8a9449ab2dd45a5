/*
 * Keeps the photo model beside the all-images view, so that going back can pass it on.
 */
#pragma once

#include "model/photo_model.h"
#include "ui/screens/play/all_images_view.h"

class AllImagesScreen final : public AllImagesView {
  Q_OBJECT
 public:
  AllImagesScreen(AppContext context, PhotoModelPtr photoModel);
  const PhotoModelPtr photoModel;

 protected:
  void goBack() override;
};
