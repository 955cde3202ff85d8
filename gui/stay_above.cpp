/*
 * Keeps one top-level window stacked over its owner and makes dialogs open above that window.
 * stayAbove attaches a filter object that is a child of the owner, so it is deleted along with the
 * owner. On each activation of the owner, the filter raises the window and then every shown
 * dialog. openAbove sets a dialog's native window as transient for a chosen owner, so the window
 * manager keeps the dialog above it.
 */
#include "gui/stay_above.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace veltrace {

namespace {

class RaiseOnOwnerActivation : public QObject {
public:
    // The window is held through a QPointer, so a destroyed window reads as null and the filter
    // then does nothing.
    RaiseOnOwnerActivation(QWidget* window, QWidget* owner) : QObject(owner), window_(window) {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && window_ != nullptr && window_->isVisible() &&
            QApplication::activeModalWidget() == nullptr) {
            window_->raise();
            raiseShownDialogs();
        }
        // The base filter returns false, so the owner still receives and handles its activation.
        return QObject::eventFilter(watched, event);
    }

private:
    // The program's modeless dialogs (Find) stay above window, where the user put them.
    void raiseShownDialogs() const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != window_ && top->isVisible() && top->windowType() == Qt::Dialog) {
                top->raise();
            }
        }
    }

    QPointer<QWidget> window_;
};

}  // namespace

void stayAbove(QWidget* window, QWidget* owner) {
    new RaiseOnOwnerActivation(window, owner);
}

void openAbove(QWidget* dialog, const QWidget* window) {
    // The owner is the given window while it is shown, else the top-level window of the dialog's
    // parent; with neither, the dialog is left as it is.
    const QWidget* owner = window != nullptr && window->isVisible() ? window
                           : dialog->parentWidget() != nullptr ? dialog->parentWidget()->window()
                                                               : nullptr;
    if (owner == nullptr || owner->windowHandle() == nullptr) {
        return;
    }
    // Without a native window, windowHandle() would be null on the next line.
    dialog->winId();  // makes the dialog's native window
    dialog->windowHandle()->setTransientParent(owner->windowHandle());
}

}  // namespace veltrace
