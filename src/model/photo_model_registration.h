#pragma once

#include <QString>
#include <QStringList>

// The set being put together on the registration screen; it is never stored itself.
class PhotoModelRegistration {
 public:
  QString title = QStringLiteral("");
  QStringList photoPathList;
};
