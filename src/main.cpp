#include <QApplication>
#include <QWidget>

#include <memory>

#include "my_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::unique_ptr<QWidget> window(MyApp::start(app));
  return app.exec();
}
