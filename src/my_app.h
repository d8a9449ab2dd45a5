#pragma once

#include "ui/kit/theme.h"

class AppContext;
class AppServices;
class HostSets;
class QApplication;
class QIcon;
class QWidget;
class Navigator;

// The application: title, theme, font and route table; its window shows the first route.
class MyApp {
 public:
  static constexpr auto title = "「ピカリモ」ルーレット";
  static constexpr auto fontFamily = theme::fontFamily;

  // Registers the asset font and sets the light theme on the whole application.
  static void applyTheme(QApplication& app);
  // Fills a navigator's route table with every named route.
  static void registerRoutes(Navigator& navigator, const AppContext& context);
  // The roulette-wheel icon, at each size it was drawn at.
  static QIcon icon();
  // Makes the main window with the first route on show.
  static QWidget* createWindow(const AppContext& context);
  // Start-up: registers the platform services, sets the theme, loads Qt's own Japanese texts,
  // shows the window and, once it is painted, starts opening the sound output off the UI thread.
  static QWidget* start(QApplication& app, AppServices& services, HostSets& sets);
};
