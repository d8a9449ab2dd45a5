#include <QApplication>
#include <QWidget>

#include "my_app.h"
#include "platform/service_registry.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  registerServices(MyApp::platformServices());
  MyApp::applyTheme(app);
  QWidget* window = MyApp::createWindow();
  window->show();
  const int code = app.exec();
  delete window;
  return code;
}
