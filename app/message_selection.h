#pragma once

#include <optional>

#include "log/index/positions.h"

// The message list's selection as the main window's tools see it: which message is selected,
// which one the panes show, and choosing one.
class MessageSelection {
public:
    // A user's choice also moves the result window to the message's time; the program's does
    // not.
    enum class Chooser { User, Program };

    // The message of the selected row; nothing when no row is selected.
    virtual std::optional<veltrace::MessageNumber> selectedMessage() const = 0;
    // The message the panes show, selected or hidden by the filter.
    virtual std::optional<veltrace::MessageNumber> shownMessage() const = 0;
    // Selects the message's row and shows it; a message the filter hides is shown in the panes
    // with no row selected.
    virtual void chooseMessage(veltrace::MessageNumber message, Chooser chooser) = 0;

protected:
    ~MessageSelection() = default;
};
