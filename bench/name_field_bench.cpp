// Typing into the editors' name field while it holds a very long title: the time from a key press
// to the field painted again, for a typed character and for a BackSpace, at several lengths.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "my_app.h"
#include "ui/widgets/name_field.h"
#include "bench_services.h"

namespace {

double keyMs(QLineEdit* edit, QKeyEvent& event) {
  QElapsedTimer t;
  t.start();
  QApplication::sendEvent(edit, &event);
  edit->repaint();
  return t.nsecsElapsed() / 1e6;
}

void report(const char* what, int length, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%9d characters, %-9s median %7.2f ms, max %7.2f ms\n", length, what, times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::Services appServices;
  MyApp::applyTheme(app);
  // A title of Japanese and Latin text, as a host might paste.
  const QString piece = QStringLiteral("夏の旅行 Summer trip 写真セット ");
  for (const int length : {1000, 40000, 200000, 1000000}) {
    NameField field;
    field.setMetrics(QSizeF(1280 / 1.3, 1280 / 8.0), 1280 / 30.0);
    QString title;
    while (title.size() < length) title += piece;
    title.truncate(length);
    field.setTitle(title);
    field.show();
    field.lineEdit()->setFocus();
    field.lineEdit()->end(false);
    QApplication::processEvents();
    std::vector<double> typed, erased;
    for (int i = 0; i < 30; ++i) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("あ"));
      typed.push_back(keyMs(field.lineEdit(), press));
      QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
      erased.push_back(keyMs(field.lineEdit(), back));
    }
    if (field.lineEdit()->text().size() != length) std::printf("the field lost characters!\n");
    report("typing", length, typed);
    report("BackSpace", length, erased);
  }
  return 0;
}
