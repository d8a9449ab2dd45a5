#pragma once

class QAbstractButton;
class QKeyEvent;

namespace enter_key {

// Enter and Return press a focused button as Space does: the habit of a host on Windows. A held
// key presses once. True when the key was one of them, so the caller passes it on to no one.
bool press(QAbstractButton* button, const QKeyEvent* event);

}  // namespace enter_key
