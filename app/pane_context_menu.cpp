/*
 * Puts a menu of its own in place of each message pane's right-click menu. Every pane and its
 * viewport get this object as an event filter, which takes their context-menu events. For each
 * event it finds the pane, decides whether the menu stands at the pointer or at the text cursor,
 * and opens the menu inside runGuarded. The menu is the pane's standard one, with entries for the
 * selection's first line set before its first action.
 */
#include "app/pane_context_menu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include "gui/error_report.h"
#include "gui/latin1.h"
#include "statistics/query_term.h"

namespace {

// The first line of a selection: a phrase matches within one line of a message.
QString firstLine(const QString& selection) {
    const qsizetype end = selection.indexOf(QRegularExpression("[\\n\\x{2029}]"));
    return end < 0 ? selection : selection.left(end);
}

}  // namespace

PaneContextMenu::PaneContextMenu(QList<QPlainTextEdit*> panes, ValueActions actions,
                                 QObject* parent)
    : QObject(parent), panes_(std::move(panes)), actions_(std::move(actions)) {
    for (QPlainTextEdit* pane : panes_) {
        // A right-click reaches the viewport; the context-menu key reaches the pane itself.
        pane->installEventFilter(this);
        pane->viewport()->installEventFilter(this);
    }
}

bool PaneContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu) {
        return false;
    }
    for (QPlainTextEdit* pane : panes_) {
        if (watched == pane || watched == pane->viewport()) {
            const auto& menuEvent = *static_cast<QContextMenuEvent*>(event);
            // Only a mouse click on the viewport has a useful pointer position; the context-menu
            // key, reaching either widget, puts the menu at the text cursor.
            const bool atPointer =
                watched == pane->viewport() && menuEvent.reason() != QContextMenuEvent::Keyboard;
            veltrace::runGuarded(pane, [&] { open(pane, menuEvent, atPointer); });
            // Returning true stops the pane's own context-menu handling, so only this menu opens.
            return true;
        }
    }
    return false;
}

void PaneContextMenu::open(QPlainTextEdit* pane, const QContextMenuEvent& event, bool atPointer) {
    QMenu* menu =
        pane->createStandardContextMenu(pane->viewport()->mapFromGlobal(event.globalPos()));
    // Passing the menu's own window flags keeps it a popup while the pane becomes its parent.
    menu->setParent(pane, menu->windowFlags());
    menu->setObjectName("PaneContextMenu");
    // A new menu is built on each opening; this frees each one after it closes.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    const QString phrase = firstLine(pane->textCursor().selectedText());
    if (!phrase.isEmpty()) {
        const QString shown = valueCaption(phrase);
        // value(0) gives null rather than failing when the standard menu has no actions.
        QAction* first = menu->actions().value(0);
        addValueEntries(
            menu, first, actions_,
            veltrace::fromLatin1(veltrace::phraseTerm(veltrace::searchTextToLatin1(phrase))),
            {QString("Filter messages containing \"%1\"").arg(shown),
             QString("Exclude messages containing \"%1\"").arg(shown),
             QString("Find \"%1\"").arg(shown)});
        menu->insertSeparator(first);
    }
    const QPoint cursor = pane->cursorRect().bottomRight();
    // From the keyboard the menu stands at the bottom right of the text cursor, mapped from
    // viewport to screen coordinates.
    menu->popup(atPointer ? event.globalPos() : pane->viewport()->mapToGlobal(cursor));
}
