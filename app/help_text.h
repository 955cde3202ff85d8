/*
 * Holds the caption and the text that F1 shows: what kind of log is read, how it is opened, and
 * the commands and shortcuts for finding, filtering, going to a message, charting, statistics,
 * colour rules, following and AWK.
 */
#pragma once

// What F1 shows: what the viewer reads, how a log is opened and what can be done with it.
inline constexpr char kHelpCaption[] = "Log File Viewer for K1205 LogFiles";
inline constexpr char kHelpText[] =
    "This LogViewer displays LogFiles,\n"
    "which are saved from K1205 in ASCII Text format\n"
    "in *long* version (!)\n"
    "with or without appended packet view.\n"
    "\n"
    "Open a log with File \u203a Open (Ctrl+O) or File \u203a Recent logs,\n"
    "drop it from the file manager onto the Veltrace window,\n"
    "or name it on the command line: veltrace LOG.\n"
    "\n"
    "Choose a message in the list: the panes below show its layers.\n"
    "Find \u203a Find (Ctrl+F) searches the messages for a text, a regular expression\n"
    "or a query such as msg:DISCONNECT \"cause 16\";\n"
    "F3 and Shift+F3 find the next and the previous match.\n"
    "Find \u203a Filter messages (Ctrl+Shift+F) lists only the matching messages;\n"
    "the ? button of its bar explains the query language.\n"
    "A right-click on a row's value or on text selected in a pane (or Shift+F10)\n"
    "filters on that value, excludes it or finds it.\n"
    "Find \u203a Go to (Ctrl+G) goes to a time or to message #N.\n"
    "Options \u203a Message flow (Ctrl+L) draws the listed messages as a sequence chart.\n"
    "Options \u203a Statistics (Ctrl+I) counts the listed messages per protocol, message,\n"
    "From and TEI, and charts them over time.\n"
    "Options \u203a Colour rules colours the messages that queries pick out:\n"
    "at first layer 2 errors red, clearing messages orange and SETUP green.\n"
    "Options \u203a Follow the end of the log (Ctrl+T) shows each new message\n"
    "while the tester is still writing the log;\n"
    "a log changed otherwise on disk is loaded anew, and File \u203a Reload (F5)\n"
    "loads it again when you ask.\n"
    "Options \u203a run Awk runs an AWK script over the log and links its output\n"
    "lines with the messages by their time.";
