#pragma once

#include <cstdio>
#include <string>

// The commands of veltrace-cli; each writes its result to out and fails with veltrace::Error.
namespace veltrace::cli {

void printRows(const std::string& logPath, std::FILE* out);
void printIndex(const std::string& logPath, std::FILE* out);
void printMessage(const std::string& logPath, const std::string& row, std::FILE* out);
void printLinks(const std::string& logPath, const std::string& resultsPath, std::FILE* out);
// Fails with veltrace::InvalidPattern before the log is read when the expression is invalid.
void printMatches(const std::string& logPath, const std::string& pattern, bool ignoreCase,
                  bool regularExpression, std::FILE* out);

// Fails with veltrace::InvalidQuery before the log is read when the query is invalid.
void printQueryMatches(const std::string& logPath, const std::string& query, bool ignoreCase,
                       std::FILE* out);

struct FlowCommandOptions {
    bool teiLanes = false;
    bool hideLayer2 = false;
    bool text = false;
};
void printFlow(const std::string& logPath, const std::string& first, const std::string& count,
               const FlowCommandOptions& options, std::FILE* out);

}  // namespace veltrace::cli
