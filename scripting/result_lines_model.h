#pragma once

#include <QAbstractListModel>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>

#include "common/read_only_mapping.h"
#include "common/sparse_line_index.h"

// The output lines of a script run for a list view. A script may print gigabytes, so the lines
// stay in the output file, mapped read-only, with a sparse index of where they start.
class ResultLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the lines by those of the file at path (lines end at CR, LF or CR LF; the text
    // at a NUL); progress is told the bytes read so far now and then. The file must stay as it
    // is while the model shows it. Fails with the file-open error and keeps the earlier lines.
    void openFile(const std::string& path, const veltrace::SparseLineIndex::Progress& progress);

    std::size_t lineCount() const { return index_.lineCount(); }
    std::string_view line(std::size_t row) const { return index_.line(row); }

    // The first line that carries key within its first 20 characters.
    std::optional<std::size_t> firstLineCarryingKey(std::string_view key) const;

    // Every line followed by LF.
    std::string joinedText() const;

    // The width of one character and the height of a row in the list's fixed-pitch font: every
    // row is as wide as the longest line, so that a view that asks one row only (all rows being
    // alike) still scrolls to the end of every line.
    void setCellMetrics(int characterWidth, int rowHeight);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    veltrace::ReadOnlyMapping mapping_;
    veltrace::SparseLineIndex index_;
    int characterWidth_ = 0;
    int rowHeight_ = 0;
    QSize rowSize_;
};
