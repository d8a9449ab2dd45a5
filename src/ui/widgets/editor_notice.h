#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

#include "platform/system/app_context.h"

class QLabel;
class RaisedButton;

// The editors' notice line between the name field and the grid: how many photos of the set are
// missing, with "フォルダから探す", and for a few seconds the outcome of an action that changed
// nothing visible (a search in a folder, a drop without photos). Hidden while it has nothing to say.
class EditorNotice : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds messageTime{6000};

  explicit EditorNotice(AppContext context, QWidget* parent = nullptr);

  void setMissingCount(int count);
  int missingCount() const { return missing_; }
  // Shows `message` for messageTime, in place of the count's words.
  void flash(const QString& message);
  // Whether the line has anything to show, and so takes room in the editor.
  bool hasContent() const { return missing_ > 0 || !message_.isEmpty(); }

  // Sizes from the window's width, at every build of the editor.
  void setMetrics(qreal width, qreal textPixelSize);
  qreal heightFor(qreal textPixelSize) const;

  QLabel* text() const { return text_; }
  RaisedButton* findButton() const { return find_; }

 Q_SIGNALS:
  void findInFolderPressed();
  // The line came or went: the editor lays itself out again.
  void contentChanged();

 private:
  void render();

  const AppContext context_;
  QLabel* text_;
  RaisedButton* find_;
  int missing_ = 0;
  QString message_;
  quint64 messageSerial_ = 0;
  qreal textPixelSize_ = 16;
};
