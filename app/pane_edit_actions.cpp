#include "app/pane_edit_actions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>

PaneEditActions::PaneEditActions(QWidget* window, QList<QPlainTextEdit*> panes, QAction* cut,
                                 QAction* copy, QAction* paste)
    : QObject(window),
      window_(window),
      panes_(std::move(panes)),
      cut_(cut),
      copy_(copy),
      paste_(paste) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { focusChanged(now); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &PaneEditActions::updateEnabled);
    for (QPlainTextEdit* pane : panes_) {
        connect(pane, &QPlainTextEdit::selectionChanged, this, [this, pane] {
            if (pane == focusedPane_) {
                updateEnabled();
            }
        });
    }
    connect(cut_, &QAction::triggered, this, [this] {
        if (focusedPane_) {
            focusedPane_->cut();
        }
    });
    connect(copy_, &QAction::triggered, this, [this] {
        if (focusedPane_) {
            focusedPane_->copy();
        }
    });
    connect(paste_, &QAction::triggered, this, [this] {
        if (focusedPane_) {
            focusedPane_->paste();
        }
    });
    updateEnabled();
}

void PaneEditActions::focusChanged(QWidget* now) {
    // Focus that leaves the window (for a menu, a dialog or another program) does not change
    // which pane the commands act on when the user comes back.
    if (now == nullptr || now->window() != window_) {
        return;
    }
    focusedPane_ = nullptr;
    for (QPlainTextEdit* pane : panes_) {
        if (pane == now) {
            focusedPane_ = pane;
        }
    }
    updateEnabled();
}

void PaneEditActions::updateEnabled() {
    const bool selection = focusedPane_ && focusedPane_->textCursor().hasSelection();
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    cut_->setEnabled(selection);
    copy_->setEnabled(selection);
    paste_->setEnabled(focusedPane_ && clipboard != nullptr && clipboard->hasText());
}
