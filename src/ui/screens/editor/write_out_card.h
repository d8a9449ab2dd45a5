#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "model/photo_model.h"
#include "ui/kit/screen.h"
#include "ui/widgets/progress_card.h"
#include "sets/transfer/set_write_out.h"

class Navigator;

// The progress of a write-out over the editor. It polls the job's counters, so nothing the job
// does ever waits in the event loop; going away (the window closing) cancels the job.
class WriteOutCard final : public ProgressCard {
  Q_OBJECT
 public:
  // Runs `job`, not yet started, on `writeOuts` once the card is painted: on two cores the first
  // copies would otherwise share them with the card's first paint and make it late. A window that
  // paints nothing (minimised) has the job started after startMs all the same.
  WriteOutCard(const QString& title, std::shared_ptr<set_write_out::Job> job, QThreadPool& writeOuts);
  ~WriteOutCard() override;

  // How often the card looks at the job.
  static constexpr int pollMs = 30;
  static constexpr int startMs = 100;

  // "書き出す": asks for a destination folder, then writes `set` out there under this card, and
  // at the end tells the host what happened.
  static QCoro::Task<> writeOut(QPointer<Screen> screen, PhotoModel set);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void startJob();
  void poll();
  void report(Navigator* navigator, const set_write_out::Outcome& outcome);

  std::shared_ptr<set_write_out::Job> job_;
  QThreadPool& writeOuts_;
  bool started_ = false;
  QTimer timer_;
};
