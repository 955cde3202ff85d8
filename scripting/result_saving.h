#pragma once

#include <QString>
#include <cstddef>
#include <functional>

struct ResultText;

// Writes the lines of text, each followed by LF, to the file at path, a piece at a time, so
// that a result of gigabytes costs no more memory than showing it. goOn hears the bytes written
// now and then and stops the writing when it answers false. The lines go to a new file beside
// path that takes its place only once all are written: a stopped or failed save leaves what was
// under path as it was, and so does an output file that another program cut short meanwhile.
// Fails with the file-create error naming path.
enum class SaveOutcome { Saved, Stopped, OutputCutShort };
SaveOutcome saveResultText(const ResultText& text, const QString& path,
                           const std::function<bool(std::size_t bytesWritten)>& goOn);
