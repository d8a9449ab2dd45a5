#pragma once

#include "ui/kit/dialog_card.h"

class QLabel;
class QProgressBar;

// A dialog card for long work: a title, a line on what is going on, a progress bar, the count
// "N / M 枚" and "中止".
class ProgressCard : public DialogCard {
  Q_OBJECT
 public:
  ProgressCard(const QString& title, const QString& body, QWidget* parent = nullptr);

  QProgressBar* bar() const { return bar_; }
  QLabel* count() const { return count_; }
  QPushButton* cancelButton() const { return button(0); }
  QSize sizeHint() const override;

  void setProgress(int done, int total);
  // After "中止": the button goes grey while the work ends and cleans up.
  void showCancelling();

 private:
  QProgressBar* bar_;
  QLabel* count_;
};
