/*
 * Turns the outcome of reading a set in or writing one out into finished text, with fixed titles
 * beside bodies built from the outcome's fields.
 */
#pragma once

#include <QString>

#include "model/photo_model.h"
#include "sets/transfer/set_read_in.h"
#include "sets/transfer/set_write_out.h"

// What "読み込む" and "書き出す" tell the host, in Japanese: what happened and what to do next.
namespace transfer_messages {

inline const QString refusedTitle = QStringLiteral("セットを読み込めませんでした");
inline const QString notAddedTitle = QStringLiteral("保存されたセットを読み込めないため、セットを追加しませんでした。");
inline const QString addedTitle = QStringLiteral("セットを読み込みました");
inline const QString notSavedTitle = QStringLiteral("読み込んだセットを保存できませんでした。");

// Ends with the note that no set was added and the set file's path, whatever the refusal.
QString refusedBody(const set_read_in::Outcome& outcome);
QString addedBody(const PhotoModel& set);

inline const QString writingTitle = QStringLiteral("書き出しています");
inline const QString writtenTitle = QStringLiteral("書き出しました");
inline const QString cancelledTitle = QStringLiteral("書き出しを中止しました");
inline const QString writeFailedTitle = QStringLiteral("書き出せませんでした");
inline const QString cleanedBody = QStringLiteral("途中まで書き出したファイルは消しました。元の写真とセットはそのままです。");
inline const QString leftoversBody =
    QStringLiteral("途中まで書き出したファイルの一部を消せませんでした。書き出し先のフォルダを確かめてください。元の写真とセットはそのままです。");

QString writtenBody(const set_write_out::Outcome& outcome);
// For failures only: a result without its own case, cancelled included, gets the text for a failed
// write.
QString failedBody(const set_write_out::Outcome& outcome);

}  // namespace transfer_messages
