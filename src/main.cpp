/*
 * Creates the application object, then returns app_run::run's status as exit code.
 */
#include <QApplication>

#include "app_run.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return app_run::run(app);
}
