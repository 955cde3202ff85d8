#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "app/value_menu_entries.h"
#include "log/row/row_fields.h"

class CommandRegistry;
class QContextMenuEvent;
class QListView;
class QMenu;
class QModelIndex;

// The message list's right-click menu. It selects the row first, then offers to filter on,
// exclude or find the value of the field under the mouse (the time cell: to filter from or up
// to its time), to copy the row, and the window's commands that act on the selected message.
// Opened from the keyboard it stands at the selected row and offers each field's entries in a
// submenu of their own.
class RowContextMenu : public QObject {
    Q_OBJECT
public:
    // summaryLine gives the summary line, as Latin-1 bytes, of the message in a list row;
    // timeBound the time of that message as a time term's bound that names it alone.
    RowContextMenu(QListView* list, const CommandRegistry& commands, ValueActions actions,
                   std::function<std::string(int row)> summaryLine,
                   std::function<std::string(int row, const std::string& time)> timeBound);

    // What the menu asks of a row's message: the query term of its call, if it belongs to one.
    void setCallTerm(std::function<std::optional<QString>(int row)> callTerm) {
        callTerm_ = std::move(callTerm);
    }

    // The field whose columns hold x, in the list's viewport, in the row at index.
    std::optional<veltrace::RowField> fieldAt(const QModelIndex& index, int x) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const QContextMenuEvent& event, bool atPointer);
    void addFieldEntries(QMenu* menu, int row, veltrace::RowField field,
                         const std::string& bytes) const;
    void addCommands(QMenu* menu) const;

    QListView* list_;
    const CommandRegistry& commands_;
    ValueActions actions_;
    std::function<std::string(int row)> summaryLine_;
    std::function<std::optional<QString>(int row)> callTerm_;
    std::function<std::string(int row, const std::string& time)> timeBound_;
};
