#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class RaisedButton;

// The editors' notice between the name field and the grid: how many photos of the set are missing,
// with "フォルダから探す", and the outcome of an action that changed nothing visible (a search in a
// folder, a drop without photos) until the host's next action. Its words wrap onto as many lines
// as they need. Hidden while it has nothing to say.
class EditorNotice : public QWidget {
  Q_OBJECT
 public:
  explicit EditorNotice(QWidget* parent = nullptr);

  void setMissingCount(int count);
  int missingCount() const { return missing_; }
  // Shows `message` in place of the count's words, until clearMessage().
  void showMessage(const QString& message);
  void clearMessage();
  const QString& message() const { return message_; }
  // Whether the line has anything to show, and so takes room in the editor.
  bool hasContent() const { return missing_ > 0 || !message_.isEmpty(); }

  // Sizes from the window's width, at every build of the editor; "フォルダから探す" is at least
  // `controlHeight` high, as the editor's other buttons are.
  void setMetrics(qreal width, qreal textPixelSize, qreal controlHeight);

  QLabel* text() const { return text_; }
  RaisedButton* findButton() const { return find_; }

 Q_SIGNALS:
  void findInFolderPressed();
  // The notice came, went or changed its height: the editor lays itself out again.
  void contentChanged();

 private:
  void render();
  // Shows what there is to say now, and says so when the notice came, went or changed its height.
  void refresh(bool hadContent);

  QLabel* text_;
  RaisedButton* find_;
  int missing_ = 0;
  QString message_;
  qreal width_ = 0;
  qreal textPixelSize_ = 16;
  qreal controlHeight_ = 0;
};
