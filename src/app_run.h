#pragma once

#include <functional>

class QApplication;
class QWidget;

namespace app_run {

// The whole run of the app on `app`: services, the check for a running copy, the window, the
// event loop, and at the end the saves asked for, however the process was asked to end.
// `started` is called once the window is up (tests drive the real app through it).
int run(QApplication& app, const std::function<void(QWidget* window)>& started = {});

}  // namespace app_run
