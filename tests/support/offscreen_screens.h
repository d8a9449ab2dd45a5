#pragma once

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QScreen>
#include <QString>
#include <qpa/qplatformnativeinterface.h>

// Joins screens to Qt's offscreen platform and takes them away again while the app runs, as a
// host plugs a TV in and out. Puts the screens back as they were when it goes.
class OffscreenScreens {
 public:
  OffscreenScreens() : original_(configuration()) {}
  ~OffscreenScreens() {
    if (available()) apply(original_);
  }
  OffscreenScreens(const OffscreenScreens&) = delete;
  OffscreenScreens& operator=(const OffscreenScreens&) = delete;

  // False on a platform other than the offscreen one.
  bool available() const { return !original_.isEmpty(); }

  // A screen of `geometry` (in the virtual desktop) and device pixel ratio `dpr`.
  QScreen* add(const QString& name, const QRect& geometry, qreal dpr = 1) {
    QJsonObject config = configuration();
    QJsonArray screens = config[QStringLiteral("screens")].toArray();
    screens.append(QJsonObject{{QStringLiteral("name"), name},
                               {QStringLiteral("x"), geometry.x()},
                               {QStringLiteral("y"), geometry.y()},
                               {QStringLiteral("width"), geometry.width()},
                               {QStringLiteral("height"), geometry.height()},
                               {QStringLiteral("logicalDpi"), 96},
                               {QStringLiteral("logicalBaseDpi"), 96},
                               {QStringLiteral("dpr"), dpr}});
    config[QStringLiteral("screens")] = screens;
    apply(config);
    for (QScreen* s : QGuiApplication::screens())
      if (s->name() == name) return s;
    return nullptr;
  }

  void remove(const QString& name) {
    QJsonObject config = configuration();
    QJsonArray kept;
    for (const QJsonValue s : config[QStringLiteral("screens")].toArray())
      if (s[QStringLiteral("name")].toString() != name) kept.append(s);
    config[QStringLiteral("screens")] = kept;
    apply(config);
  }

 private:
  using Get = QJsonObject (*)(QPlatformNativeInterface*);
  using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);

  static QJsonObject configuration() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* get = native ? native->nativeResourceForIntegration("configuration") : nullptr;
    return get ? reinterpret_cast<Get>(get)(native) : QJsonObject();
  }
  static void apply(const QJsonObject& config) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (void* set = native ? native->nativeResourceForIntegration("setConfiguration") : nullptr)
      reinterpret_cast<Set>(set)(config, native);
  }

  const QJsonObject original_;
};
