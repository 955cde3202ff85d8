/*
 * Builds the message list's context menu on demand, either for the row under the mouse or for the
 * current row. An event filter on the list and on its viewport catches context-menu events. open
 * then selects the row, splits its summary line from summaryLine_ into fields, and adds filter,
 * exclude and find entries for field values. It also adds an optional call filter, a copy entry
 * and mirrors of the window's commands. The entries' lambdas hold copies of what they need, and
 * the menu deletes itself once it hides.
 */
#include "app/row_context_menu.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QStyle>
#include <array>
#include <cmath>
#include <utility>

#include "app/command_registry.h"
#include "common/text_ops.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "log/row/summary_row.h"
#include "statistics/query_term.h"

namespace {

// The window's commands offered after the row's own entries, by name, each with the caption
// it takes in this menu (none: its own); a command the window does not have is left out.
struct RowCommand {
    const char* name;
    const char* caption = nullptr;
};
// This order is the order the commands appear in the menu.
constexpr std::array kRowCommands{RowCommand{"CopyMessage", "Copy message"},
                                  RowCommand{"MarkMessage"}, RowCommand{"SetTimeReference"},
                                  RowCommand{"showFlow", "Show in message flow"}};

// "From = TE": the field's heading and its value.
QString fieldCaption(veltrace::RowField field, const std::string& value) {
    // valueCaption shortens long values and keeps an ampersand from becoming a mnemonic.
    return QString("%1 = %2").arg(QString::fromLatin1(veltrace::rowField(field).heading),
                                  valueCaption(veltrace::fromLatin1(value)));
}

}  // namespace

RowContextMenu::RowContextMenu(
    QListView* list, const CommandRegistry& commands, ValueActions actions,
    std::function<std::string(int row)> summaryLine,
    std::function<std::string(int row, const std::string& time)> timeBound)
    : QObject(list),
      list_(list),
      commands_(commands),
      actions_(std::move(actions)),
      summaryLine_(std::move(summaryLine)),
      timeBound_(std::move(timeBound)) {
    // A right-click reaches the viewport; the context-menu key reaches the list itself.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
}

bool RowContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu) {
        return false;
    }
    const auto& menuEvent = *static_cast<QContextMenuEvent*>(event);
    // Only a mouse event on the viewport opens at the pointer; a keyboard event, or any event
    // reaching the list itself, works on the current row.
    const bool atPointer =
        watched == list_->viewport() && menuEvent.reason() != QContextMenuEvent::Keyboard;
    veltrace::runGuarded(list_, [&] { open(menuEvent, atPointer); });
    // Every context-menu event is consumed, even when open finds no row, so the list never handles
    // it itself; all other events pass on.
    return true;
}

std::optional<veltrace::RowField> RowContextMenu::fieldAt(const QModelIndex& index, int x) const {
    // The row's text starts a small margin inside its cell, one fixed-width character a column.
    const int textMargin =
        list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
    const QFontMetricsF metrics(list_->font());
    // Measuring a whole row of spaces and dividing gives the average advance, which avoids the
    // rounding of a single character's width.
    const double characterWidth =
        metrics.horizontalAdvance(QString(veltrace::kRowWidth, u' ')) / veltrace::kRowWidth;
    // For example, with 8-pixel characters, the cell's left at 0 and a margin of 3, x = 83 gives
    // floor(80 / 8) = column 10. A point left of the text gives a negative column, which matches
    // no field.
    const double column =
        std::floor((x - list_->visualRect(index).left() - textMargin) / characterWidth);
    // A field matches when the column lies in [column, end()); a column in a gap between fields or
    // past the last field gives no field.
    for (const veltrace::RowFieldLayout& layout : veltrace::kRowFields) {
        if (column >= static_cast<double>(layout.column) &&
            column < static_cast<double>(layout.end())) {
            return layout.field;
        }
    }
    return std::nullopt;
}

void RowContextMenu::open(const QContextMenuEvent& event, bool atPointer) {
    const QModelIndex index = atPointer ? list_->indexAt(event.pos()) : list_->currentIndex();
    if (!index.isValid()) {
        return;
    }
    // Selecting the row first makes the window commands added below act on this row's message.
    list_->setCurrentIndex(index);
    list_->scrollTo(index);

    const std::string line = summaryLine_(index.row());
    veltrace::SummaryFields fields;
    veltrace::takeSummaryFields(line, fields);
    // The value as a field term compares it.
    auto value = [&fields](veltrace::RowField field) {
        // Trimming removes the fixed-width padding; a field that is blank after trimming gets no
        // entries.
        return std::string(veltrace::textTrim(fields[field]));
    };

    auto* menu = new QMenu(list_);
    menu->setObjectName("RowContextMenu");
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    if (atPointer) {
        // At the pointer, only the field under the mouse is offered, directly in the menu.
        if (const auto field = fieldAt(index, event.pos().x()); field && !value(*field).empty()) {
            addFieldEntries(menu, index.row(), *field, value(*field));
        }
    } else {
        // From the keyboard, each non-blank field gets a submenu captioned "heading = value".
        for (const veltrace::RowFieldLayout& layout : veltrace::kRowFields) {
            if (const std::string shown = value(layout.field); !shown.empty()) {
                addFieldEntries(menu->addMenu(fieldCaption(layout.field, shown)), index.row(),
                                layout.field, shown);
            }
        }
    }
    // With callTerm_ unset, or no call for this row, there is no call entry.
    if (const auto term = callTerm_ ? callTerm_(index.row()) : std::nullopt) {
        QAction* call = menu->addAction("Filter on this call");
        call->setObjectName("RowFilterCall");
        // filter and the term are copied because the menu outlives this call.
        connect(call, &QAction::triggered, menu,
                [filter = actions_.filter, term = *term] { filter(term); });
    }
    // The separator appears only when there are entries above it.
    if (!menu->isEmpty()) {
        menu->addSeparator();
    }
    // The copied text is the row as the model displays it, not the Latin-1 summary line.
    const QString rowText = index.data(Qt::DisplayRole).toString();
    QAction* copy = menu->addAction("Copy");
    copy->setObjectName("RowCopy");
    connect(copy, &QAction::triggered, menu,
            [rowText] { QGuiApplication::clipboard()->setText(rowText); });
    addCommands(menu);

    const QRect row = list_->visualRect(index);
    menu->popup(atPointer
                    ? event.globalPos()
                    : list_->viewport()->mapToGlobal(row.bottomLeft() + QPoint(row.height(), 0)));
}

void RowContextMenu::addFieldEntries(QMenu* menu, int row, veltrace::RowField field,
                                     const std::string& bytes) const {
    if (field == veltrace::RowField::Time) {
        // timeBound_ turns the shown time into a bound naming this message alone; "t.." and "..t"
        // then make the open-ended ranges.
        const std::string time = timeBound_(row, bytes);
        const std::pair<const char*, std::string> bounds[] = {
            {"Filter from this time on", time + ".."},
            {"Filter up to this time", ".." + time},
        };
        for (const auto& [caption, range] : bounds) {
            connect(menu->addAction(caption), &QAction::triggered, menu,
                    [filter = actions_.filter, term = veltrace::fromLatin1(veltrace::fieldTerm(
                                                   field, range))] { filter(term); });
        }
        return;
    }
    const QString named = fieldCaption(field, bytes);
    // A null position appends the entries; the exclude entry uses the same term with a leading
    // '-'.
    addValueEntries(menu, nullptr, actions_,
                    veltrace::fromLatin1(veltrace::fieldTerm(field, bytes)),
                    {"Filter on " + named, "Exclude " + named, "Find " + named});
}

void RowContextMenu::addCommands(QMenu* menu) const {
    for (const RowCommand& command : kRowCommands) {
        QAction* action = commands_.action(command.name);
        // Commands the registry lacks are left out, without a gap.
        if (action == nullptr) {
            continue;
        }
        QAction* entry =
            menu->addAction(command.caption != nullptr ? command.caption : action->text());
        // The shortcut and enabled state are copied when the menu opens; triggering the entry
        // triggers the window's own action.
        entry->setShortcut(action->shortcut());
        entry->setEnabled(action->isEnabled());
        connect(entry, &QAction::triggered, action, &QAction::trigger);
    }
}
