#pragma once

#include <QString>
#include <chrono>
#include <string>

class LoadProgress;

// How long a file must stay as it is (the same file, size and time of its last write) before a
// write that found it changed reads it again: a copy over it is then done.
inline constexpr std::chrono::milliseconds kFileStillFor{500};

// Waits, with the event loop running and progress telling how near the file is to being still,
// until the file at path has not changed for kFileStillFor. False when the user cancelled.
bool waitUntilFileIsStill(const std::string& path, LoadProgress& progress);
