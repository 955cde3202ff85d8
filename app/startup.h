#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "app/main_window.h"
#include "scripting/result_window.h"
#include "scripting/script_dialog.h"

// The three windows that live for the whole run. The main window is the last to go, after the
// windows it uses.
struct Windows {
    std::unique_ptr<TFormLog> formLog;
    std::unique_ptr<TFormAwkResult> formAwkResult;
    std::unique_ptr<TFormAwkSelect> formAwkSelect;
};

// Creates the main window, then the script dialog, then the result window, none of them
// shown. programFolder ends with "/"; arguments are the words after the program path.
std::unique_ptr<Windows> createWindows(const QString& programFolder, const QStringList& arguments);
