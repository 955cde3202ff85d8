#pragma once

// What F1 shows: what the viewer reads and the three ways to open a log.
inline constexpr char kHelpCaption[] = "Log File Viewer for K1205 LogFiles";
inline constexpr char kHelpText[] =
    "This LogViewer displays LogFiles,\n"
    "which are saved from K1205 in ASCII Text format\n"
    "in *long* version (!)\n"
    "with or without appended packet view.\n"
    "\n"
    "Drag Drop filenames from Windows Explorer into the Veltrace window,\n"
    "use File Open toolbar icon\n"
    "or specify filename in commandline.";
