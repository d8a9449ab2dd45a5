/*
 * Turns the outcome of reading in a set into Japanese dialog text, keeping no state. For a
 * refusal, the reason picks the sentence, the names concerned follow where that reason lists them,
 * and a shared ending gives the set file's path in wrappable form.
 */
#include "ui/widgets/read_in_messages.h"

#include <QDir>

#include "util/set_transfer/set_folder.h"

namespace read_in_messages {

namespace {

constexpr int maxNamesShown = 10;

// The names a refusal is about, one a line; a long list ends with how many more there are.
QString nameLines(const QStringList& names) {
  // Each name brings its own leading line break, so the result joins straight onto a sentence and
  // an empty list adds nothing.
  QString lines;
  for (qsizetype i = 0; i < names.size() && i < maxNamesShown; ++i) lines += QStringLiteral("\n・") + names[i];
  // With 12 names, ten are listed and this line counts the other 2.
  if (names.size() > maxNamesShown) lines += QStringLiteral("\nほか %1 枚").arg(names.size() - maxNamesShown);
  return lines;
}

}  // namespace

QString wrappable(const QString& path) {
  QString shown = QDir::toNativeSeparators(path);
  // The zero-width space gives the line a place to break without showing; the result is for
  // display, since it no longer equals the real path.
  shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  shown.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
  return shown;
}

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
    case Refusal::malformed:
      body = QStringLiteral("「%1」が壊れているか、ピカリモのセットのファイルではありません。「書き出す」で作り直したフォルダを選んでください。").arg(file);
      break;
    case Refusal::outside:
      body = QStringLiteral("セットのファイルに、フォルダの外を指す写真の名前があります。安全のため読み込みませんでした。") +
             nameLines(outcome.names);
      break;
    case Refusal::missingPhoto:
      // Counts every missing photo, even when the list below is cut short.
      body = QStringLiteral("セットの写真 %1 枚がフォルダにありません。フォルダを丸ごとコピーし直してから、もう一度読み込んでください。")
                 .arg(outcome.names.size()) +
             nameLines(outcome.names);
      break;
    case Refusal::none:
      break;
  }
  return body + QStringLiteral("\n\nセットは追加していません。\n\nセットのファイル:\n") + wrappable(outcome.setFile);
}

QString addedBody(const PhotoModel& set) {
  return QStringLiteral("「%1」（写真 %2 枚）を一覧の最後に加えました。写真は選んだフォルダのものを使います。フォルダを動かしたり消したりしないでください。")
      .arg(set.title)
      .arg(set.photoPathList.size());
}

}  // namespace read_in_messages
