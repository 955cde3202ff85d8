#pragma once

#include <QKeySequence>
#include <functional>
#include <optional>

// Where a command stands in the menu bar. Without an item name the command's own action stands
// in the menu, check mark and key included; with one, an item of that name and caption stands
// for the action (see addMenuItem).
struct MenuPlace {
    const char* menu = nullptr;  // the menu's object name; none: the command is in no menu
    const char* item = nullptr;
    const char* caption = nullptr;
    // A separator of this name goes before the item.
    const char* separatorBefore = nullptr;
};

// One command of the main window: its action's object name, caption, hint ("short|long"),
// category, picture and key, whether it starts enabled, what it runs, and where its menu item
// goes. A handler that throws reports its error in a message box.
struct Command {
    const char* name;
    const char* category;
    const char* caption;
    const char* hint = "";
    const char* picture = nullptr;
    QKeySequence shortcut = {};
    // The state at start; commands that depend on the focus (Cut, Copy, Paste) are kept up to
    // date by who owns them.
    bool enabled = true;
    // Runs when the user chooses the command.
    std::function<void()> handler = {};
    // A command with a check mark starts with this state; toggled runs whenever the mark
    // changes, also when the program sets it.
    std::optional<bool> checked = std::nullopt;
    std::function<void(bool)> toggled = {};
    MenuPlace menu = {};
};
