/*
 * Puts "戻る" first and the actions after it on a DialogCard, shows it through the navigator and
 * turns a pressed button back into an action index.
 */
#include "ui/kit/message_dialog.h"

#include "ui/kit/dialog_card.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"

DialogCard* showMessage(Navigator* navigator, const QString& title, const QString& body, const QStringList& actions,
                        std::function<void(int action)> onAction) {
  if (!navigator) return nullptr;
  QList<DialogCard::Button> buttons{DialogCard::Button{QStringLiteral("戻る")}};
  for (const QString& action : actions) buttons.append(DialogCard::Button{action, theme::blue, theme::white});
  auto* dialog = new DialogCard(title, body, buttons);
  QObject::connect(dialog, &DialogCard::buttonPressed, navigator, [navigator, dialog, onAction](int button) {
    navigator->removeDialog(dialog);
    // "戻る" is button 0, so button 2 stands for actions[1]. The dialog has already left the stack,
    // so the action can push another one.
    if (button > 0 && onAction) onAction(button - 1);
  });
  navigator->pushDialog(dialog, /*dismissOnOutsideClick=*/true);
  return dialog;
}
