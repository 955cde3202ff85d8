#pragma once

class QWidget;

namespace veltrace {

// Keeps window above its owner without putting it above every other window: whenever the
// owner becomes the active window while no modal window of the program is open, window is
// raised again (it is not activated). A window manager raises an owner together with each
// dialog it owns; this puts window back where the user had it once the dialog is gone. The
// program's shown modeless dialogs are raised after it, so that window never covers them.
void stayAbove(QWidget* window, QWidget* owner);

// Dialog belongs to window for the window manager while window is shown, else to its own
// parent's window: opened over a shown window, the stack is owner, window, dialog, and the
// dialog never opens below window. Call it as the dialog is shown.
void openAbove(QWidget* dialog, const QWidget* window);

}  // namespace veltrace
