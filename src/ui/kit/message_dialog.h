#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DialogCard;
class Navigator;

// A message over whatever the navigator shows on top: a title, a body, "戻る" and then any
// further actions. "戻る", a click outside and Escape close it; an action closes it and then
// runs `onAction` with the action's index among `actions`.
DialogCard* showMessage(Navigator* navigator, const QString& title, const QString& body, const QStringList& actions = {},
                        std::function<void(int action)> onAction = {});
