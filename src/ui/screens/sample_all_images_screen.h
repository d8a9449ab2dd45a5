#pragma once

#include "ui/screens/play/all_images_view.h"

class SampleAllImagesScreen final : public AllImagesView {
  Q_OBJECT
 public:
  SampleAllImagesScreen();

 protected:
  void goBack() override;
};
