/*
 * Streams a result's lines into a QSaveFile in pieces of about a mebibyte, adding an LF after each
 * line that the sparse index cursor yields. After each full piece is written, the mapped text
 * before the current line is released and goOn is asked whether to go on. A false answer, or a
 * mapping that reports it was cut short, cancels the save file. Failed writes and a failed commit
 * throw the file-create error.
 */
#include "scripting/result_saving.h"

#include <QSaveFile>
#include <string>

#include "common/error.h"
#include "gui/latin1.h"
#include "scripting/result_lines_model.h"

namespace {

// A piece is written once it reaches 1048576 bytes, so it can exceed this by up to one line.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

}  // namespace

SaveOutcome saveResultText(const ResultText& text, const QString& path,
                           const std::function<bool(std::size_t bytesWritten)>& goOn) {
    const std::string filePath = veltrace::toFilePath(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw veltrace::Error(veltrace::fileCreateErrorText(filePath));
    }
    // Base of the mapped text: the offset handed to releaseBefore is the current line's distance
    // from here.
    const char* const begin = text.mapping.text().data();
    std::string piece;
    piece.reserve(kPieceBytes);
    std::size_t written = 0;
    // A short write counts as failure; written grows only by whole pieces.
    const auto writePiece = [&] {
        if (file.write(piece.data(), static_cast<qint64>(piece.size())) !=
            static_cast<qint64>(piece.size())) {
            throw veltrace::Error(veltrace::fileCreateErrorText(filePath));
        }
        written += piece.size();
        piece.clear();
    };
    for (veltrace::SparseLineIndex::Cursor cursor(text.index); !cursor.atEnd(); cursor.next()) {
        piece += cursor.line();
        piece += '\n';
        if (piece.size() >= kPieceBytes) {
            writePiece();
            // The lines written leave the program's memory, as they do while the list reads.
            text.mapping.releaseBefore(static_cast<std::size_t>(cursor.line().data() - begin));
            // goOn sees totals only after full pieces, e.g. 1048600, then 2097210, and never after
            // the final short piece.
            if (!goOn(written)) {
                file.cancelWriting();
                return SaveOutcome::Stopped;
            }
        }
    }
    // The last partial piece goes out even when empty, which writes zero bytes.
    writePiece();
    if (text.mapping.cutShort()) {
        file.cancelWriting();
        return SaveOutcome::OutputCutShort;
    }
    if (!file.commit()) {
        throw veltrace::Error(veltrace::fileCreateErrorText(filePath));
    }
    return SaveOutcome::Saved;
}
