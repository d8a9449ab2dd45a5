#pragma once

#include <QString>

#include "model/photo_model.h"
#include "util/set_transfer/set_read_in.h"

// What "読み込む" tells the host, in Japanese: what happened and what to do next.
namespace read_in_messages {

inline const QString refusedTitle = QStringLiteral("セットを読み込めませんでした");
inline const QString notAddedTitle = QStringLiteral("保存されたセットを読み込めないため、セットを追加しませんでした。");
inline const QString addedTitle = QStringLiteral("セットを読み込みました");
inline const QString notSavedTitle = QStringLiteral("読み込んだセットを保存できませんでした。");

QString refusedBody(const set_read_in::Outcome& outcome);
QString addedBody(const PhotoModel& set);

// A path that may wrap after its separators in a dialog.
QString wrappable(const QString& path);

}  // namespace read_in_messages
