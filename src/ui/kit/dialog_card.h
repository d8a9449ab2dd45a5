#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

// The card of a modal dialog: a title in the dialog title style, an optional body text below it,
// and a row of buttons spread evenly. The navigator shows it over a dimmed backdrop. In a window
// too small for it, the text area scrolls and the buttons stay in view.
class DialogCard : public QWidget {
  Q_OBJECT
 public:
  // A button drawn as a filled box; without a fill it is a flat text button in the accent colour.
  struct Button {
    QString label;
    std::optional<QColor> fill = std::nullopt;
    QColor labelColor = QColor();
  };

  DialogCard(const QString& title, const QStringList& buttons, QWidget* parent = nullptr);
  DialogCard(const QString& title, const QString& body, const QList<Button>& buttons, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* body() const { return body_; }
  QScrollArea* textArea() const { return textArea_; }
  QPushButton* button(int i) const { return buttons_.value(i); }

  QSize sizeHint() const override;

 Q_SIGNALS:
  void buttonPressed(int index);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QLabel* title_;
  QLabel* body_ = nullptr;
  QScrollArea* textArea_;
  QList<QPushButton*> buttons_;
};
