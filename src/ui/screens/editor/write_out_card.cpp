/*
 * Asks for a destination folder, builds a write-out job for a set and shows a card over the editor
 * while the job copies. The first paint or a fallback timer starts the job on the thread pool;
 * from then on the card and the job meet only in the shared job object, whose counters a timer
 * reads. Once the job has finished, its outcome goes to the debug console and into a message that
 * takes the card's place.
 */
#include "ui/screens/editor/write_out_card.h"

#include <QDir>

#include <stdexcept>

#include "platform/system/debug_console.h"
#include "platform/system/file_dialog.h"
#include "sets/host_sets.h"
#include "sets/transfer/transfer_messages.h"
#include "ui/kit/message_dialog.h"
#include "ui/kit/navigator.h"

namespace {

using set_write_out::Outcome;
using set_write_out::Result;
namespace messages = transfer_messages;

}  // namespace

WriteOutCard::WriteOutCard(const QString& title, std::shared_ptr<set_write_out::Job> job, QThreadPool& writeOuts)
    : ProgressCard(messages::writingTitle, QStringLiteral("「%1」の写真をコピーしています。").arg(title)),
      job_(std::move(job)),
      writeOuts_(writeOuts) {
  QTimer::singleShot(startMs, this, &WriteOutCard::startJob);
  setProgress(0, job_->total);
  // A press only asks the job to stop. The card stays until poll() sees the job finished, so the
  // outcome, leftover files included, is still reported.
  connect(this, &DialogCard::buttonPressed, this, [this] {
    job_->cancel();
    showCancelling();
  });
  connect(&timer_, &QTimer::timeout, this, &WriteOutCard::poll);
  timer_.start(pollMs);
}

WriteOutCard::~WriteOutCard() { job_->cancel(); }

void WriteOutCard::paintEvent(QPaintEvent* e) {
  ProgressCard::paintEvent(e);
  // After the whole first paint, the card's texts and bar included.
  if (!started_) QTimer::singleShot(0, this, &WriteOutCard::startJob);
}

void WriteOutCard::startJob() {
  // Both the fallback timer and every paint before the start can queue a call; the flag lets the
  // first through and drops the rest, so the job runs once.
  if (started_) return;
  started_ = true;
  set_write_out::run(writeOuts_, job_);
}

void WriteOutCard::poll() {
  setProgress(job_->done.load(), job_->total);
  if (!job_->finished()) return;
  // Stopped before the report: a further tick while the card still exists would report the same
  // outcome again.
  timer_.stop();
  Navigator* navigator = Navigator::of(this);
  const Outcome outcome = job_->outcome();
  report(navigator, outcome);
  // The message goes on top first, so removing the card hands the keyboard to the message.
  if (navigator) navigator->removeDialog(this);
}

void WriteOutCard::report(Navigator* navigator, const Outcome& outcome) {
  QStringList lines;
  for (const QString& path : outcome.missing) lines.append(QStringLiteral("Left out of the write-out, not found: ") + path);
  if (outcome.result == Result::written) {
    lines.append(QStringLiteral("Wrote the set out to ") + outcome.folder);
  } else {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the folder's name
    // stays as it is.
    lines.append(QStringLiteral("The write-out to %1 ended: %2").arg(outcome.folder, outcome.error.isEmpty() ? QStringLiteral("cancelled") : outcome.error));
    if (outcome.leftovers) lines.append(QStringLiteral("Some files of the write-out could not be removed from ") + outcome.folder);
  }
  debug_console::printAll(lines);
  if (outcome.result == Result::written) showMessage(navigator, messages::writtenTitle, messages::writtenBody(outcome));
  else if (outcome.result == Result::cancelled) showMessage(navigator, messages::cancelledTitle, outcome.leftovers ? messages::leftoversBody : messages::cleanedBody);
  else showMessage(navigator, messages::writeFailedTitle, messages::failedBody(outcome));
}

// The set is taken by value because it is used after the wait for the dialog, when the editor may
// have changed or gone. `screen` must not be null on entry, but may become so during the wait.
QCoro::Task<> WriteOutCard::writeOut(QPointer<Screen> screen, PhotoModel set) {
  // The services outlive every screen: the context stays good across the waits.
  const AppContext context = screen->context();
  FileDialog* dialog = context.fileDialog();
  if (!dialog) throw std::runtime_error("No open-file dialog is registered.");
  auto picking = dialog->pickFolder(screen);
  const std::optional<QString> destination = co_await std::move(picking);
  if (!screen || !destination) co_return;
  Navigator* navigator = Navigator::of(screen);
  if (!navigator) co_return;
  // Copied out first, as the set is moved away in the same call that needs its title.
  const QString title = set.title;
  HostSets& sets = context.sets();
  auto* card = new WriteOutCard(title, sets.writeOutJob(std::move(set), *destination), sets.writeOuts());
  navigator->pushDialog(card, /*dismissOnOutsideClick=*/false);
}
