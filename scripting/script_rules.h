#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules of the script dialog and the script run that need no window: names, the new
// script's text and the shell line that runs a script.
namespace veltrace {

// Written into the script folder by every run and run there by /bin/sh.
inline constexpr char kBatchFileName[] = "a_w_k.bat";
// Receives the script's standard output, in the private temporary folder.
inline constexpr char kOutputFileName[] = "temp_awk.txt";
// The run's error when the temporary folder cannot be made; "%s" names the folder.
inline constexpr char kTempDirErrorFormat[] = "Cannot create %s ";

// A text the shell takes as one word, whatever it holds: single quotes around it, each quote
// inside written as '\''.
std::string shellQuoted(std::string_view text);

// The one line of the batch file: gawk runs the script over the log, its standard output
// going to the output file. Every name is quoted, so that no name can run anything, and the
// script is named as "./" + its name: gawk then takes the file of the current folder, never a
// namesake that AWKPATH finds first.
std::string batchLine(std::string_view scriptName, std::string_view logPath,
                      std::string_view outputPath);

// The batch file's content: the batch line ended by LF.
std::string batchFileText(std::string_view scriptName, std::string_view logPath,
                          std::string_view outputPath);

// The first of script1.awk to script99.awk that occurs nowhere in the listed names (a part of
// a name counts, case matters); script99.awk when all are taken.
std::string proposedScriptName(const std::vector<std::string>& listedNames);

// The file name for an entered name: ".awk" is appended unless the name's first ".awk" ends
// it; a name of three characters or fewer without ".awk" stays as it is.
std::string scriptFileName(std::string_view enteredName);

// The text of a new script: a comment with the moment of creation, then two empty lines.
std::string newScriptText(std::string_view date, std::string_view time);

// Said when another program has cut the output file short while its lines were shown.
std::string resultGoneText(std::string_view outputPath);

// The proposed name when saving a result: the log's file name + "_awkresult.txt".
std::string resultSaveName(std::string_view logPath);

// The warning after a failed run: which script ended how (an exit status, or nothing when a
// signal ended it).
std::string runFailureText(std::string_view scriptName, std::optional<int> exitStatus);

// The part of the interpreter's error output that the warning shows: its first lines, so that
// the box stays on the screen.
std::string shownErrorOutput(std::string_view errorOutput);

// The error when a folder cannot be entered; errorNumber is the system's reason.
std::string folderErrorText(std::string_view folder, int errorNumber);

}  // namespace veltrace
