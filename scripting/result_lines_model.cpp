#include "scripting/result_lines_model.h"

#include <algorithm>
#include <climits>

#include "gui/latin1.h"
#include "log/time_key.h"

namespace {

// Lines longer than this are kept whole but widen the list no further, and the list shows no
// more of them, which it could not scroll to.
constexpr std::size_t kWidestShownLine = 4096;
constexpr int kRowPadding = 8;

}  // namespace

void ResultLinesModel::openFile(const std::string& path,
                                const veltrace::SparseLineIndex::Progress& progress) {
    veltrace::ReadOnlyMapping mapping(path);
    // The pages already indexed leave the program's memory as the reading goes on: the list
    // needs only the few lines it shows.
    veltrace::SparseLineIndex index(mapping.text(), [&](std::size_t bytesRead) {
        mapping.releaseBefore(bytesRead);
        if (progress) {
            progress(bytesRead);
        }
    });
    mapping.releaseBefore(mapping.text().size());
    beginResetModel();
    mapping_ = std::move(mapping);
    index_ = std::move(index);
    rowSize_ =
        QSize(characterWidth_ * static_cast<int>(std::min(index_.longestLine(), kWidestShownLine)) +
                  kRowPadding,
              rowHeight_);
    endResetModel();
}

std::optional<std::size_t> ResultLinesModel::firstLineCarryingKey(std::string_view key) const {
    if (key.empty()) {
        return std::nullopt;
    }
    for (veltrace::SparseLineIndex::Cursor cursor(index_); !cursor.atEnd(); cursor.next()) {
        if (veltrace::lineCarriesKey(cursor.line(), key)) {
            return cursor.row();
        }
    }
    return std::nullopt;
}

std::string ResultLinesModel::joinedText() const {
    std::string text;
    for (veltrace::SparseLineIndex::Cursor cursor(index_); !cursor.atEnd(); cursor.next()) {
        text += cursor.line();
        text += '\n';
    }
    return text;
}

void ResultLinesModel::setCellMetrics(int characterWidth, int rowHeight) {
    characterWidth_ = characterWidth;
    rowHeight_ = rowHeight;
}

int ResultLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(lineCount(), INT_MAX));
}

QVariant ResultLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= lineCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return veltrace::fromLatin1(
            line(static_cast<std::size_t>(index.row())).substr(0, kWidestShownLine));
    }
    if (role == Qt::SizeHintRole && rowHeight_ > 0) {
        return rowSize_;
    }
    return {};
}
