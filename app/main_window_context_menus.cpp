// The right-click menus of the message list and the panes, and the key that opens them.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>

#include "app/filter_bar.h"
#include "app/find_controller.h"
#include "app/find_dialog.h"
#include "app/main_window.h"
#include "app/pane_context_menu.h"
#include "app/row_context_menu.h"
#include "gui/error_report.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "log/search/time_range.h"

void TFormLog::createContextMenus() {
    const ValueActions actions{
        .filter =
            [this](const QString& term) {
                // Adding a term to the filter runs under runGuarded, as the calls window's filter
                // requests do. The term is captured by reference, which is valid because the call
                // finishes inside this lambda.
                veltrace::runGuarded(this, [this, &term] { filterBar_->addQueryTerm(term); });
            },
        .find =
            [this](const QString& query) {
                // The query is put into the dialog before it opens, so the user sees it and can
                // change it before searching.
                FindDialog1->setQuery(query);
                find_->open();
            },
    };
    // Rows are those of the filtered list; messageAt turns one into its message number in the log.
    // The row is taken to be non-negative.
    auto messageAt = [this](int row) {
        return veltrace::MessageNumber(messageFilter_->messageAt(static_cast<std::size_t>(row)));
    };
    auto* rowMenu = new RowContextMenu(
        ListBox1, commands_, actions,
        [this, messageAt](int row) { return log().summaryLine(messageAt(row)); },
        [this, messageAt](int row, const std::string& time) {
            // The time is bound to the day of the message in that row, so a time picked from a row
            // means that day's time.
            return veltrace::exactTimeBound(time, log().dayOf(messageAt(row)),
                                            log().days().dayCount());
        });
    rowMenu->setCallTerm([this](int row) { return callTermOfRow(row); });
    new PaneContextMenu({RichEdit1, RichEdit2, RichEdit3}, actions, this);
    // The context-menu key opens the menu as Shift+F10 does, on every keyboard.
    commands_.action("ContextMenu")
        ->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
}

// With no widget holding the focus, the key does nothing.
void TFormLog::openContextMenuExecute() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return;
    }
    const QPoint middle = focus->rect().center();
    // The widget gets the same keyboard context-menu event a menu key would give it, placed at its
    // centre in both local and global coordinates, so it opens its own menu.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, middle, focus->mapToGlobal(middle));
    QApplication::sendEvent(focus, &event);
}
