/*
 * Routes the window's Cut, Copy and Paste actions to the pane, text field or list that last had
 * the focus within the window, and keeps their enabled states current. focusChanged picks the
 * target in focused_, updateEnabled works out the three states from it, and copy routes Copy. The
 * states are worked out again whenever the focus, the clipboard, a focused pane's selection, the
 * list's current row or a focused field's selection changes. A field's selectionChanged connection
 * is held only while that field is the target.
 */
#include "app/pane_edit_actions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>

PaneEditActions::PaneEditActions(QWidget* window, QList<QPlainTextEdit*> panes,
                                 QAbstractItemView* list, QAction* cut, QAction* copy,
                                 QAction* paste)
    : QObject(window),
      window_(window),
      panes_(std::move(panes)),
      list_(list),
      cut_(cut),
      copy_(copy),
      paste_(paste) {
    // This reports focus changes anywhere in the application; focusChanged drops those outside the
    // window.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { focusChanged(now); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &PaneEditActions::updateEnabled);
    for (QPlainTextEdit* pane : panes_) {
        // Selection changes in a pane without the focus do not affect the actions, so they are
        // ignored.
        connect(pane, &QPlainTextEdit::selectionChanged, this, [this, pane] {
            if (pane == focused_) {
                updateEnabled();
            }
        });
    }
    // The list is optional; with none, no connection to a selection model is made.
    if (list_ != nullptr) {
        connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
            if (focused_ == list_) {
                updateEnabled();
            }
        });
    }
    // Only a text field is cut; for a pane the action is enabled but does nothing here.
    connect(cut_, &QAction::triggered, this, [this] {
        if (auto* field = qobject_cast<QLineEdit*>(focused_)) {
            field->cut();
        }
    });
    connect(copy_, &QAction::triggered, this, &PaneEditActions::copy);
    connect(paste_, &QAction::triggered, this, [this] {
        if (auto* pane = qobject_cast<QPlainTextEdit*>(focused_)) {
            pane->paste();
        } else if (auto* field = qobject_cast<QLineEdit*>(focused_)) {
            field->paste();
        }
    });
    updateEnabled();
}

void PaneEditActions::focusChanged(QWidget* now) {
    // Focus that leaves the window (for a menu, a dialog or another program) does not change
    // what the commands act on when the user comes back.
    if (now == nullptr || now->window() != window_ || qobject_cast<QMenuBar*>(now) != nullptr) {
        return;
    }
    if (auto* field = qobject_cast<QLineEdit*>(focused_)) {
        // The old field is disconnected before a new target is chosen, so a field that gets the
        // focus again is never connected twice and a field left behind stops updating the actions.
        disconnect(field, &QLineEdit::selectionChanged, this, &PaneEditActions::updateEnabled);
    }
    // Any other control of the window leaves no target, which disables all three actions.
    focused_ = nullptr;
    if (auto* field = qobject_cast<QLineEdit*>(now)) {
        focused_ = field;
        connect(field, &QLineEdit::selectionChanged, this, &PaneEditActions::updateEnabled);
    } else if (now == list_) {
        focused_ = list_;
    } else if (panes_.contains(now)) {
        focused_ = now;
    }
    updateEnabled();
}

void PaneEditActions::updateEnabled() {
    bool selection = false;
    bool editable = false;
    if (auto* pane = qobject_cast<QPlainTextEdit*>(focused_)) {
        selection = pane->textCursor().hasSelection();
    } else if (auto* field = qobject_cast<QLineEdit*>(focused_)) {
        selection = field->hasSelectedText();
        editable = !field->isReadOnly();
    } else if (focused_ == list_ && list_ != nullptr) {
        selection = list_->currentIndex().isValid();
    }
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    // A pane counts as taking text whatever its read-only state; a field only when it is editable.
    const bool takesText = qobject_cast<QPlainTextEdit*>(focused_) != nullptr || editable;
    // A pane's Cut is the framework's: enabled with a selection, though it changes nothing.
    cut_->setEnabled(selection && (editable || qobject_cast<QPlainTextEdit*>(focused_)));
    copy_->setEnabled(selection);
    // The clipboard may have no data at all, so it is checked before asking for text.
    paste_->setEnabled(takesText && clipboard != nullptr && clipboard->hasText());
}

void PaneEditActions::copy() {
    if (auto* pane = qobject_cast<QPlainTextEdit*>(focused_)) {
        pane->copy();
    } else if (auto* field = qobject_cast<QLineEdit*>(focused_)) {
        field->copy();
    } else if (focused_ == list_ && list_ != nullptr && list_->currentIndex().isValid()) {
        // What the list's own key copies: the current row as it shows it.
        QApplication::clipboard()->setText(list_->currentIndex().data().toString());
    }
}
