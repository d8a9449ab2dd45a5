#pragma once

#include <QColor>
#include <QList>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

// A button of a dialog card: a filled box, or without a fill a flat text button in the accent
// colour. Enter presses it as Space does; the focus ring shows only after keyboard use.
class DialogButton : public QPushButton {
  Q_OBJECT
 public:
  DialogButton(const QString& label, std::optional<QColor> fill, QColor labelColor, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::optional<QColor> fill_;
  QColor labelColor_;
};

// The card of a modal dialog: a title in the dialog title style, an optional body text below it,
// and a row of buttons spread evenly. The navigator shows it over a dimmed backdrop, as high as
// its text needs at the width it gets; where the window is too small, the text area scrolls and
// the buttons stay in view. The backdrop paints its shadow.
class DialogCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal elevation = 24;
  static constexpr qreal cornerRadius = 4;

  struct Button {
    QString label;
    std::optional<QColor> fill = std::nullopt;
    QColor labelColor = QColor();
  };

  // Loads what a process's first dialog would otherwise load while it opens (its fonts, its
  // shadow), a little at a time while `window`'s event loop is idle.
  static void prepareAhead(QWidget* window);

  DialogCard(const QString& title, const QStringList& buttons, QWidget* parent = nullptr);
  DialogCard(const QString& title, const QString& body, const QList<Button>& buttons, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* body() const { return body_; }
  QScrollArea* textArea() const { return textArea_; }
  // Puts a widget below the body text, where it scrolls with the text.
  void addContent(QWidget* widget);
  QPushButton* button(int i) const { return buttons_.value(i); }
  int buttonCount() const { return int(buttons_.size()); }

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 Q_SIGNALS:
  void buttonPressed(int index);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int buttonRowHeight() const;

  QLabel* title_;
  QLabel* body_ = nullptr;
  QScrollArea* textArea_;
  QList<QPushButton*> buttons_;
};
