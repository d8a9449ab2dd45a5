#include "sets/transfer/transfer_messages.h"

#include <QDir>

#include "sets/store_messages.h"
#include "sets/transfer/set_folder.h"

namespace transfer_messages {

namespace {

constexpr int maxNamesShown = 10;
// A name or title from a set file is shown with at most this many characters, a line or two.
constexpr int maxShownLength = 60;

// What a set file says, as a message may show it: on one line (line breaks and other control
// characters become spaces), its middle left out when it is long, and breakable every few
// characters, so that no text from a file can make a message tall, wide or slow to lay out.
QString shown(const QString& text) {
  QString cut = text;
  if (text.size() > maxShownLength) {
    // Cut between characters, never through a surrogate pair.
    qsizetype head = maxShownLength / 2, tail = maxShownLength / 2;
    if (text[head - 1].isHighSurrogate()) --head;
    if (text[text.size() - tail].isLowSurrogate()) --tail;
    cut = text.left(head) + QStringLiteral("…") + text.right(tail);
  }
  for (QChar& c : cut)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
  QString breakable;
  int run = 0;
  for (qsizetype i = 0; i < cut.size(); ++i) {
    breakable += cut[i];
    run = cut[i].isSpace() ? 0 : run + 1;
    if (run >= 16 && !cut[i].isHighSurrogate()) {
      breakable += QChar(0x200B);
      run = 0;
    }
  }
  return breakable;
}

QString faultWords(set_folder::NameFault fault) {
  switch (fault) {
    case set_folder::NameFault::notPlain: return QStringLiteral("「.」「..」や空の部分を含む名前です");
    case set_folder::NameFault::tooLong: return QStringLiteral("名前が長すぎます");
    case set_folder::NameFault::notAPhoto: return QStringLiteral("写真のファイルではありません");
    case set_folder::NameFault::leadsOut: return QStringLiteral("フォルダの外を指しています");
    case set_folder::NameFault::none: break;
  }
  return {};
}

// The names a refusal is about, one a line, each with what is wrong with it where that is known;
// a long list ends with how many more there are.
QString nameLines(const QStringList& names, const QList<set_folder::NameFault>& faults = {}) {
  QString lines;
  for (qsizetype i = 0; i < names.size() && i < maxNamesShown; ++i) {
    lines += QStringLiteral("\n・") + shown(names[i]);
    if (i < faults.size()) lines += QStringLiteral("（") + faultWords(faults[i]) + QStringLiteral("）");
  }
  if (names.size() > maxNamesShown) lines += QStringLiteral("\nほか %1 枚").arg(names.size() - maxNamesShown);
  return lines;
}

}  // namespace

QString refusedBody(const set_read_in::Outcome& outcome) {
  using set_read_in::Refusal;
  const QString file = set_folder::setFileName;
  QString body;
  switch (outcome.refusal) {
    case Refusal::noSetFile:
      body = QStringLiteral("選んだフォルダに「%1」がありません。「書き出す」で作ったフォルダを選んでください。").arg(file);
      break;
    case Refusal::unreadable:
      body = QStringLiteral("「%1」を開けませんでした。ファイルの権限や USB メモリのつながりを確かめて、もう一度読み込んでください。").arg(file);
      break;
    case Refusal::tooLarge:
      body = QStringLiteral("「%1」が大きすぎます（%2 MB まで）。ピカリモが書き出したファイルではないようです。「書き出す」で作ったフォルダを選んでください。")
                 .arg(file)
                 .arg(set_folder::maxSetFileBytes / (1024 * 1024));
      break;
    case Refusal::tooManyPhotos:
      body = QStringLiteral("セットのファイルに、一つのセットに入れられる %1 枚より多くの写真が書かれています。「書き出す」で作ったフォルダを選んでください。")
                 .arg(set_folder::maxPhotos);
      break;
    case Refusal::titleTooLong:
      body = QStringLiteral("セットのファイルに書かれたセットの名前が長すぎます（%1 文字まで）。「書き出す」で作ったフォルダを選んでください。")
                 .arg(set_folder::maxTitleLength);
      break;
    case Refusal::badName:
      body = QStringLiteral("セットのファイルに、写真として使えない名前があります。「書き出す」で作ったフォルダを選んでください。") +
             nameLines(outcome.names, outcome.faults);
      break;
    case Refusal::malformed:
      body = QStringLiteral("「%1」が壊れているか、ピカリモのセットのファイルではありません。「書き出す」で作り直したフォルダを選んでください。").arg(file);
      break;
    case Refusal::outside:
      body = QStringLiteral("セットのファイルに、フォルダの外を指す写真の名前があります。安全のため読み込みませんでした。") +
             nameLines(outcome.names);
      break;
    case Refusal::missingPhoto:
      body = QStringLiteral("セットの写真 %1 枚がフォルダにありません。フォルダを丸ごとコピーし直してから、もう一度読み込んでください。")
                 .arg(outcome.names.size()) +
             nameLines(outcome.names);
      break;
    case Refusal::none:
      break;
  }
  return body + QStringLiteral("\n\nセットは追加していません。\n\nセットのファイル:\n") + store_messages::wrappable(outcome.setFile);
}

QString addedBody(const PhotoModel& set) {
  return QStringLiteral("「%1」（写真 %2 枚）を一覧の最後に加えました。写真は選んだフォルダのものを使います。フォルダを動かしたり消したりしないでください。")
      .arg(shown(set.title), QString::number(set.photoPathList.size()));
}

QString writtenBody(const set_write_out::Outcome& outcome) {
  QString body = QStringLiteral("「%1」に写真 %2 枚とセットのファイルを書き出しました。\n"
                                "このフォルダごと別のパソコンにコピーし、「セットを作成・編集」の「読み込む」でこのフォルダを選んでください。")
                     .arg(store_messages::wrappable(outcome.folder))
                     .arg(outcome.copied);
  if (!outcome.missing.isEmpty()) {
    body += QStringLiteral("\n\n見つからなかった写真 %1 枚は入っていません:").arg(outcome.missing.size());
    for (const QString& path : outcome.missing) body += QStringLiteral("\n・") + store_messages::wrappable(path);
  }
  return body;
}

QString failedBody(const set_write_out::Outcome& outcome) {
  using set_write_out::Result;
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
  return cause + QStringLiteral("\n\n") + (outcome.leftovers ? leftoversBody : cleanedBody);
}

}  // namespace transfer_messages
