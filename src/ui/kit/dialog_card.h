#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

// The card of a modal dialog: a title in the dialog title style and a row of text buttons,
// spread evenly. The navigator shows it over a dimmed backdrop.
class DialogCard : public QWidget {
  Q_OBJECT
 public:
  DialogCard(const QString& title, const QStringList& buttons, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QPushButton* button(int i) const { return buttons_.value(i); }

 Q_SIGNALS:
  void buttonPressed(int index);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QLabel* title_;
  QList<QPushButton*> buttons_;
};
