#include "ui/screens/editor/write_out_card.h"

#include <QDir>

#include <stdexcept>

#include "platform/system/debug_console.h"
#include "platform/system/file_dialog.h"
#include "ui/kit/message_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/widgets/read_in_messages.h"

namespace {

using set_write_out::Outcome;
using set_write_out::Result;

const QString kWriting = QStringLiteral("書き出しています");
const QString kWritten = QStringLiteral("書き出しました");
const QString kCancelled = QStringLiteral("書き出しを中止しました");
const QString kFailed = QStringLiteral("書き出せませんでした");
const QString kCleaned = QStringLiteral("途中まで書き出したファイルは消しました。元の写真とセットはそのままです。");
const QString kLeftovers =
    QStringLiteral("途中まで書き出したファイルの一部を消せませんでした。書き出し先のフォルダを確かめてください。元の写真とセットはそのままです。");

QString writtenBody(const Outcome& outcome) {
  QString body = QStringLiteral("「%1」に写真 %2 枚とセットのファイルを書き出しました。\n"
                                "このフォルダごと別のパソコンにコピーし、「セットを作成・編集」の「読み込む」でこのフォルダを選んでください。")
                     .arg(read_in_messages::wrappable(outcome.folder))
                     .arg(outcome.copied);
  if (!outcome.missing.isEmpty()) {
    body += QStringLiteral("\n\n見つからなかった写真 %1 枚は入っていません:").arg(outcome.missing.size());
    for (const QString& path : outcome.missing) body += QStringLiteral("\n・") + read_in_messages::wrappable(path);
  }
  return body;
}

QString failedBody(const Outcome& outcome) {
  QString cause;
  switch (outcome.result) {
    case Result::folderNotMade:
      cause = QStringLiteral("書き出し先にフォルダを作れませんでした。書き込めるフォルダ（USB メモリなど）を選び直してください。");
      break;
    case Result::noSpace:
      cause = QStringLiteral("書き出し先のディスクの空き容量が足りません。空きを作るか、別の書き出し先を選んでください。");
      break;
    case Result::photoUnreadable:
      cause = QStringLiteral("写真「%1」を読めませんでした。写真を開けるか確かめてから、もう一度書き出してください。").arg(outcome.photo);
      break;
    default:
      cause = QStringLiteral("書き出し先に書き込めませんでした（USB メモリが抜かれた、フォルダが消されたなど）。書き出し先を確かめて、もう一度書き出してください。");
  }
  return cause + QStringLiteral("\n\n") + (outcome.leftovers ? kLeftovers : kCleaned);
}

}  // namespace

WriteOutCard::WriteOutCard(const QString& title, std::shared_ptr<set_write_out::Job> job, QThreadPool& writeOuts)
    : ProgressCard(kWriting, QStringLiteral("「%1」の写真をコピーしています。").arg(title)),
      job_(std::move(job)),
      writeOuts_(writeOuts) {
  QTimer::singleShot(startMs, this, &WriteOutCard::startJob);
  setProgress(0, job_->total);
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
  if (started_) return;
  started_ = true;
  set_write_out::run(writeOuts_, job_);
}

void WriteOutCard::poll() {
  setProgress(job_->done.load(), job_->total);
  if (!job_->finished()) return;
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
    lines.append(QStringLiteral("The write-out to %1 ended: %2").arg(outcome.folder, outcome.error.isEmpty() ? QStringLiteral("cancelled") : outcome.error));
    if (outcome.leftovers) lines.append(QStringLiteral("Some files of the write-out could not be removed from ") + outcome.folder);
  }
  debug_console::printAll(lines);
  if (outcome.result == Result::written) showMessage(navigator, kWritten, writtenBody(outcome));
  else if (outcome.result == Result::cancelled) showMessage(navigator, kCancelled, outcome.leftovers ? kLeftovers : kCleaned);
  else showMessage(navigator, kFailed, failedBody(outcome));
}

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
  const QString title = set.title;
  auto* card = new WriteOutCard(title, std::make_shared<set_write_out::Job>(std::move(set), *destination),
                                context.serialPool<set_write_out::WriteOuts>());
  navigator->pushDialog(card, /*dismissOnOutsideClick=*/false);
}
