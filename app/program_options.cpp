/*
 * Turns the words after the program path into a request, and a request that opens no window into
 * the text to print and the exit status. Only the first word is looked at as an option: "--help
 * extra" prints the help and ignores the rest.
 */
#include "app/program_options.h"

namespace {

constexpr std::string_view kUsage = R"(Usage: veltrace [LOG]
       veltrace [--help | --version]

Opens LOG, a log that a K1205 protocol tester saved in its ASCII text format ("long"
version), in the viewer. The words after the program path are one file name, blanks
included; a relative name is taken against the current folder. Put "--" before a name
that begins with "--".

Options:
  --help     print this text and exit
  --version  print the program's version and exit

See veltrace(1) for the windows, the keys and the query language.
)";

}  // namespace

ProgramRequest programRequest(const std::vector<std::string>& words) {
    // {"my", "log.txt"} opens a window with both words; no words open a window with no log.
    if (words.empty() || !words.front().starts_with("--")) {
        return {.kind = ProgramRequest::Kind::OpenWindow, .words = words};
    }
    const std::string& option = words.front();
    // {"--", "--odd"} opens a window with the words {"--odd"}.
    if (option == "--") {
        return {.kind = ProgramRequest::Kind::OpenWindow,
                .words = std::vector<std::string>(words.begin() + 1, words.end())};
    }
    if (option == "--help") {
        return {.kind = ProgramRequest::Kind::PrintHelp};
    }
    if (option == "--version") {
        return {.kind = ProgramRequest::Kind::PrintVersion};
    }
    // Any other first word starting with "--", such as "--verbose", is a usage error that names
    // it.
    return {.kind = ProgramRequest::Kind::UsageError, .unknownOption = option};
}

std::string programUsage() {
    return std::string(kUsage);
}

std::string programVersion() {
    // VELTRACE_VERSION must expand to a string literal, since it is joined to the others at
    // compile time.
    return "veltrace " VELTRACE_VERSION "\n";
}

ProgramAnswer programAnswer(const ProgramRequest& request) {
    switch (request.kind) {
        case ProgramRequest::Kind::PrintHelp:
            return {.text = programUsage()};
        case ProgramRequest::Kind::PrintVersion:
            return {.text = programVersion()};
        case ProgramRequest::Kind::UsageError:
            return {
                .text = "veltrace: unknown option " + request.unknownOption + "\n" + programUsage(),
                .toStandardError = true,
                .exitStatus = 2};
        case ProgramRequest::Kind::OpenWindow:
            break;
    }
    // OpenWindow gets the defaults: empty text, standard output, status 0.
    return {};
}
