/*
 * Turns failures around the store file into the Japanese text a host reads. A load failure comes
 * in as an exception, which problemOf sorts into a LoadProblem that then picks the line or body; a
 * failed write or rename comes in as a FileError, whose cause likelyCause puts into a sentence.
 * Bodies are joined from fixed text, an optional cause and an optional path, with the blank lines
 * belonging to the optional parts, so a part left out leaves no gap. Nothing here touches a file:
 * a text saying that nothing was written is true only if the caller wrote nothing.
 */
#include "sets/store_messages.h"

#include <QDir>

#include <stdexcept>

#include "platform/store/app_support_folder.h"
#include "platform/store/json_text.h"
#include "platform/store/preferences_store.h"

namespace store_messages {

// Puts a zero-width space after each separator, which gives the dialog a place to break the line.
// The result is for display only, since with those characters in it the text no longer names the
// file.
QString wrappable(const QString& path) {
  QString shown = QDir::toNativeSeparators(path);
  shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  shown.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
  return shown;
}

namespace {

// Without a value the whole section goes, heading included. An optional that holds an empty string
// would still print the heading, so callers must pass nullopt for an unknown place.
QString where(const std::optional<QString>& file) {
  return file ? QStringLiteral("\n\nファイルの場所:\n") + wrappable(*file) : QString();
}

}  // namespace

// Rethrows the error to sort it by type, so the pointer must not be null. Handlers are tried from
// top to bottom: a type derived from another one listed here has to stand above it.
LoadProblem problemOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const StoreFileUnreadable&) {
    return LoadProblem::Unreadable;
  } catch (const StoreFileMalformed&) {
    return LoadProblem::Broken;
  } catch (const StoreFolderNotAnswering&) {
    return LoadProblem::NotAnswering;
  } catch (const AppSupportFolderError&) {
    return LoadProblem::NoFolder;
  } catch (const PreferencesStoreError&) {
    return LoadProblem::Other;
  } catch (const json_text::DecodeError&) {
    return LoadProblem::Broken;  // a stored set whose text is not JSON
  } catch (const std::invalid_argument&) {
    return LoadProblem::Broken;  // a stored set without its title or its photo list
  } catch (...) {
    return LoadProblem::Other;
  }
}

QString listFailedLine(LoadProblem problem) {
  if (problem == LoadProblem::NotAnswering)
    return QStringLiteral("保存先のフォルダが応答しません。ネットワークやディスクのつながりを確かめてから、もう一度開いてください");
  return QStringLiteral("保存されたセットを読み込めませんでした");
}

QString loadFailedBody(LoadProblem problem, const std::optional<QString>& file) {
  switch (problem) {
    case LoadProblem::Broken:
      return QStringLiteral("保存ファイルが壊れていて、保存されたセットを読み取れません。ファイルには何も書き込んでいません。") +
             where(file) +
             QStringLiteral("\n\nファイルを直してからもう一度保存するか、「") + setAsideLabel +
             QStringLiteral("」を押してください。壊れたファイルは同じフォルダに別の名前で残ります。");
    case LoadProblem::Unreadable:
      return QStringLiteral("保存ファイルを読み込めません（読み取りの権限がないか、ディスクに問題があります）。"
                            "ファイルには何も書き込んでいません。") +
             where(file) +
             QStringLiteral("\n\nファイルを読めるようにしてからもう一度保存するか、「") + setAsideLabel +
             QStringLiteral("」を押してください。");
    case LoadProblem::NoFolder:
      return QStringLiteral("保存ファイルを置くフォルダが見つかりません。何も書き込んでいません。\n"
                            "しばらくしてから、もう一度保存してください。");
    case LoadProblem::NotAnswering:
      return QStringLiteral("保存ファイルを置くフォルダが応答しません（ネットワークやディスクがつながっていないか、止まっています）。"
                            "何も書き込んでいません。\n\nつながりを確かめてから、もう一度保存してください。");
    case LoadProblem::Other:
      break;
  }
  // Reached by Other, which breaks out of the switch. With no default label there, a compiler can
  // warn when a new LoadProblem has no case.
  return QStringLiteral("保存の仕組みを使えません。何も書き込んでいません。\nアプリを起動し直してから、もう一度お試しください。");
}

QString setMovedBody() {
  return QStringLiteral("このセットを開いたあとで保存ファイルの中身が変わり、セットが見つかりません。"
                        "ファイルには何も書き込んでいません。\n\n「戻る」のあと、左上の矢印で一覧に戻り、セットを開き直してください。");
}

QString writeFailedBody(const FileError& error, const std::optional<QString>& file) {
  const QString cause = likelyCause(error);
  return QStringLiteral("表示されているセットは、ファイルに保存されていません。このままアプリを閉じると失われます。") +
         (cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause) + where(file) +
         QStringLiteral("\n\n原因を取り除いてから、どれかのセットを開いて「登録」を押すと、表示されているセットがすべて保存されます。");
}

QString setAsideFailedBody(const SetAside& outcome) {
  const QString cause = likelyCause(outcome.error);
  return QStringLiteral("ファイルはそのままで、何も変えていません。") +
         (cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause) +
         where(outcome.file.isEmpty() ? std::nullopt : std::optional<QString>(outcome.file)) +
         QStringLiteral("\n\nフォルダに書き込めるか確かめてから、もう一度お試しください。");
}

QString likelyCause(const FileError& error) {
  switch (error.cause) {
    case FileError::Cause::diskFull:
      return QStringLiteral("原因: ディスクの空き容量が足りません。不要なファイルを消して空きを作ってください。");
    case FileError::Cause::readOnly:
      return QStringLiteral("原因: 保存先が読み取り専用です。書き込めるようにしてください。");
    case FileError::Cause::noPermission:
      return QStringLiteral("原因: 保存先に書き込む権限がありません。フォルダの権限を確かめてください。");
    case FileError::Cause::notFound:
      return QStringLiteral("原因: 保存先のファイルかフォルダが見つかりません。移動や名前の変更をしていないか確かめてください。");
    // These causes give an empty text, which the callers test for to drop the paragraph.
    case FileError::Cause::none:
    case FileError::Cause::unknown:
    case FileError::Cause::alreadyExists:
      break;
  }
  return {};
}

// Call it only after a successful move: movedTo is shown unchecked.
QString setAsideDoneBody(const SetAside& outcome) {
  return QStringLiteral("壊れたファイルは消さずに、次の名前で同じフォルダに残しました。\n\n退避先:\n") +
         wrappable(outcome.movedTo) +
         QStringLiteral("\n\nこれからは新しい保存ファイルで始めます。"
                        "壊れたファイルの中身が必要なときは、そのファイルを開いて確かめてください。");
}

}  // namespace store_messages
