#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the words after the program path ask for. A first word that begins with "--" is an
// option; every other command line names a log, blanks and single dashes included ("-reverse"
// is a file name like any other), and "--" before the name lets it begin with "--" too.
struct ProgramRequest {
    enum class Kind { OpenWindow, PrintHelp, PrintVersion, UsageError };
    Kind kind = Kind::OpenWindow;
    // For OpenWindow: the words that name the log (none: no log).
    std::vector<std::string> words;
    // For UsageError: the option that was not understood.
    std::string unknownOption;
};

ProgramRequest programRequest(const std::vector<std::string>& words);

// The text of --help, ended by a line end.
std::string programUsage();

// The text of --version, ended by a line end.
std::string programVersion();

// What the program prints and returns for a request that opens no window: the text for the
// terminal (standard output for help and version, standard error for a usage error) and the
// exit status (0, or 2 for a usage error).
struct ProgramAnswer {
    std::string text;
    bool toStandardError = false;
    int exitStatus = 0;
};
ProgramAnswer programAnswer(const ProgramRequest& request);
