/*
 * Holds the output as a shared ResultText that openFile builds fully before swapping it in within
 * a model reset, so a view never sees a half-built index and whoever holds text() keeps the older
 * one. Reads of the mapped lines in data and firstLineCarryingKey call noticeLostPages, which
 * flags a missing page once and queues checkIntact; that emits outputCutShort at most once per
 * opened file.
 */
#include "scripting/result_lines_model.h"

#include <QMetaObject>
#include <algorithm>
#include <climits>

#include "gui/latin1.h"
#include "log/row/time_key.h"

namespace {

// Lines longer than this are kept whole but widen the list no further, and the list shows no
// more of them, which it could not scroll to.
constexpr std::size_t kWidestShownLine = 4096;
// Pixels added to each row's width beyond its characters.
constexpr int kRowPadding = 8;

}  // namespace

ResultLinesModel::ResultLinesModel(QObject* parent)
    : QAbstractListModel(parent), text_(std::make_shared<const ResultText>()) {}

void ResultLinesModel::openFile(const std::string& path,
                                const veltrace::SparseLineIndex::Progress& progress) {
    auto text = std::make_shared<ResultText>();
    text->mapping = veltrace::ReadOnlyMapping(path);
    const veltrace::ReadOnlyMapping& mapping = text->mapping;
    // The pages already indexed leave the program's memory as the reading goes on: the list
    // needs only the few lines it shows.
    text->index = veltrace::SparseLineIndex(mapping.text(), [&](std::size_t bytesRead) {
        // Pages behind the indexer are released as it goes, so memory does not grow with the file.
        mapping.releaseBefore(bytesRead);
        if (progress) {
            progress(bytesRead);
        }
    });
    // After indexing, the rest read so far is released too, including what the last progress call
    // had not reached.
    mapping.releaseBefore(mapping.text().size());
    beginResetModel();
    text_ = std::move(text);
    // A newly opened file gets its own cut-short notice and loss check.
    cutShortTold_ = false;
    lossNoticed_ = false;
    // Example: character width 7 and a longest line of 10000 bytes, cut to 4096, give 7 * 4096 + 8
    // = 28680 pixels.
    rowSize_ = QSize(
        characterWidth_ * static_cast<int>(std::min(text_->index.longestLine(), kWidestShownLine)) +
            kRowPadding,
        rowHeight_);
    endResetModel();
}

void ResultLinesModel::clear() {
    beginResetModel();
    text_ = std::make_shared<const ResultText>();
    endResetModel();
}

std::optional<std::size_t> ResultLinesModel::firstLineCarryingKey(std::string_view key) const {
    // An empty key finds nothing, without walking the lines.
    if (key.empty()) {
        return std::nullopt;
    }
    std::optional<std::size_t> found;
    for (veltrace::SparseLineIndex::Cursor cursor(text_->index); !cursor.atEnd(); cursor.next()) {
        if (veltrace::lineCarriesKey(cursor.line(), key)) {
            found = cursor.row();
            break;
        }
    }
    // Checked once after the walk rather than for each line read.
    noticeLostPages();
    return found;
}

std::string ResultLinesModel::joinedText() const {
    std::string text;
    for (veltrace::SparseLineIndex::Cursor cursor(text_->index); !cursor.atEnd(); cursor.next()) {
        text += cursor.line();
        text += '\n';
    }
    return text;
}

bool ResultLinesModel::checkIntact() {
    if (!text_->mapping.cutShort()) {
        return true;
    }
    if (!cutShortTold_) {
        cutShortTold_ = true;
        emit outputCutShort();
    }
    return false;
}

void ResultLinesModel::noticeLostPages() const {
    if (lossNoticed_ || !text_->mapping.pageLost()) {
        return;
    }
    lossNoticed_ = true;
    // data() is const yet checkIntact emits a signal; the queued call runs it later from the event
    // loop, outside any paint.
    auto* const self = const_cast<ResultLinesModel*>(this);
    QMetaObject::invokeMethod(
        self, [self] { self->checkIntact(); }, Qt::QueuedConnection);
}

void ResultLinesModel::setCellMetrics(int characterWidth, int rowHeight) {
    characterWidth_ = characterWidth;
    rowHeight_ = rowHeight;
}

int ResultLinesModel::rowCount(const QModelIndex& parent) const {
    // Qt counts rows in int, so only the first INT_MAX lines of a larger file are listed.
    return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(lineCount(), INT_MAX));
}

QVariant ResultLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= lineCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // Only the first kWidestShownLine bytes are converted, matching the width the row is
        // given.
        const QString shown = veltrace::fromLatin1(
            line(static_cast<std::size_t>(index.row())).substr(0, kWidestShownLine));
        noticeLostPages();
        return shown;
    }
    // Until setCellMetrics gives a row height, no size hint is returned.
    if (role == Qt::SizeHintRole && rowHeight_ > 0) {
        return rowSize_;
    }
    return {};
}
