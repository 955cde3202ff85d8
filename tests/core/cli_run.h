#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace veltrace::testing {

// What one run of a command-line program gave.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// A word quoted for /bin/sh.
inline std::string shellQuoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word) {
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

// Runs program with args through the shell; its error output goes to errPath and is read back
// from there, or is dropped when errPath is empty.
inline CliRun runCli(const std::string& program, const std::vector<std::string>& args,
                     const std::string& errPath = {}) {
    std::string command = shellQuoted(program);
    for (const auto& arg : args) {
        command.append(" ").append(shellQuoted(arg));
    }
    command += " 2>" + (errPath.empty() ? std::string("/dev/null") : shellQuoted(errPath));
    CliRun run{};
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.out.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errPath.empty()) {
        std::ostringstream err;
        err << std::ifstream(errPath).rdbuf();
        run.err = err.str();
    }
    return run;
}

}  // namespace veltrace::testing
