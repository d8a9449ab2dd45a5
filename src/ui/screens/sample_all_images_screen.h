/*
 * Declares the all-images view of the sample photos and its way back.
 */
#pragma once

#include "ui/screens/play/all_images_view.h"

class SampleAllImagesScreen final : public AllImagesView {
  Q_OBJECT
 public:
  explicit SampleAllImagesScreen(AppContext context);

 protected:
  void goBack() override;
};
