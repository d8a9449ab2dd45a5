#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

#include "my_app.h"
#include "support/test_services.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen.h"

// A navigator with the app's routes at a chosen window size, shown offscreen.
class AppHarness {
 public:
  explicit AppHarness(QSize window = QSize(1280, 720)) : nav(std::make_unique<Navigator>()) {
    MyApp::registerRoutes(*nav, testContext());
    nav->resize(window);
    nav->show();
  }
  template <class S = Screen>
  S* top() const {
    return qobject_cast<S*>(nav->top());
  }
  void resize(QSize window) { nav->resize(window); }
  // Ends any running transition, as if 300 ms had passed.
  void settle() { nav->finishTransition(); }

  std::unique_ptr<Navigator> nav;
};

// Renders a widget to a PNG under the build folder's screenshots/ for a person to look at.
inline QImage saveScreenshot(QWidget* widget, const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  QImage image = widget->grab().toImage();
  image.save(QStringLiteral(SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
  return image;
}
