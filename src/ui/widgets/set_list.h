#pragma once

#include <QAbstractScrollArea>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

#include "model/photo_model.h"
#include "sets/host_sets.h"

class Card;
class FloatingScrollBar;
class QLabel;
class RaisedButton;

// The scrolling list of every stored set, one pale-yellow card per set, as the host's sets give
// them at every build. Only the latest listing is shown; a failed one shows one line saying so in
// place of the cards, with a button that asks the sets to put an unreadable store file aside. Cards are made only
// as they scroll into view, across the list's width left of its scroll bar. The two set lists
// differ only in `onTap`.
class SetList : public QAbstractScrollArea {
  Q_OBJECT
 public:
  using TapAction = std::function<void(PhotoModelPtr photoModel, int setIndex)>;

  SetList(HostSets& sets, TapAction onTap, QWidget* parent = nullptr);

  // Sizes from the window, then a new listing of the sets.
  void build(qreal W, qreal H);
  // Lets go of the sets and their cards, and drops a read still under way.
  void release();

  // The outcome on show: nullopt before the first read has delivered, or after a failed one.
  const std::optional<QList<PhotoModelPtr>>& sets() const { return sets_; }
  // True while the latest read has not delivered its outcome.
  bool isReading() const { return delivered_ != generation_; }
  qreal cardHeight() const { return cardHeight_; }
  // The card of set i, if it is in view and so made.
  Card* cardAt(int i) const { return cards_.value(i); }
  int madeCards() const { return int(cards_.size()); }
  // Until the first cards arrive the screen's focus waits on `control`; they take it over if it
  // is still there.
  void setFocusBeforeCards(QWidget* control) { focusBeforeCards_ = control; }
  // The line shown in place of the cards while the latest read has failed; hidden otherwise.
  const QLabel* failureLine() const { return failureLine_; }
  // "壊れたファイルを退避して新しく始める", on show below the line while the file is there.
  RaisedButton* setAsideButton() const { return setAside_; }

  static const QString failureText;

 Q_SIGNALS:
  void loaded();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QCoro::Task<> read(QPointer<SetList> self, quint64 generation);
  static QCoro::Task<> setAsideStore(QPointer<SetList> self);
  void show(HostSets::Listing outcome);
  // A card goes once the event that may come from it has ended: a tap may cover the list.
  static void drop(Card* card);
  void placeFailure();
  void updateScrollRange();
  void placeCards();
  int focusedCard() const;
  void reveal(int i);

  HostSets& hostSets_;
  TapAction onTap_;
  std::optional<QList<PhotoModelPtr>> sets_;
  QHash<int, Card*> cards_;
  QLabel* failureLine_;
  RaisedButton* setAside_;
  FloatingScrollBar* scrollBar_;
  quint64 generation_ = 0;
  quint64 delivered_ = 0;
  qreal cardHeight_ = 0;
  qreal textSize_ = 0;
  QPointer<QWidget> focusBeforeCards_;
};
