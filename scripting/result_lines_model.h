#pragma once

#include <QAbstractListModel>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/read_only_mapping.h"
#include "common/sparse_line_index.h"

// A run's output as it was read: the mapped output file and where its lines start.
struct ResultText {
    veltrace::ReadOnlyMapping mapping;
    veltrace::SparseLineIndex index;
};

// The output lines of a script run for a list view. A script may print gigabytes, so the lines
// stay in the output file, mapped read-only, with a sparse index of where they start.
class ResultLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ResultLinesModel(QObject* parent = nullptr);

    // Replaces the lines by those of the file at path (lines end at CR, LF or CR LF; the text
    // at a NUL); progress is told the bytes read so far now and then. Fails with the file-open
    // error and keeps the earlier lines.
    void openFile(const std::string& path, const veltrace::SparseLineIndex::Progress& progress);

    // Drops the lines.
    void clear();

    std::size_t lineCount() const { return text_->index.lineCount(); }
    std::string_view line(std::size_t row) const { return text_->index.line(row); }

    // The lines as they are shown; work that outlasts a handler holds them, so that the list
    // may move on to other lines meanwhile.
    std::shared_ptr<const ResultText> text() const { return text_; }

    // The first line that carries key within its first 20 characters.
    std::optional<std::size_t> firstLineCarryingKey(std::string_view key) const;

    // Every line followed by LF.
    std::string joinedText() const;

    // Whether the lines are still those of the output file: another program may have cut the
    // file short. The first time they are not, outputCutShort() is emitted.
    bool checkIntact();

    // The width of one character and the height of a row in the list's fixed-pitch font: every
    // row is as wide as the longest line, so that a view that asks one row only (all rows being
    // alike) still scrolls to the end of every line.
    void setCellMetrics(int characterWidth, int rowHeight);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // The output file lost bytes the list had read: the lines shown are no longer the output.
    void outputCutShort();

private:
    // Looks, after a read of the mapped lines, whether a page was found missing; the news waits
    // for the event loop, as the read may happen while the view paints.
    void noticeLostPages() const;

    std::shared_ptr<const ResultText> text_;
    bool cutShortTold_ = false;
    mutable bool lossNoticed_ = false;
    int characterWidth_ = 0;
    int rowHeight_ = 0;
    QSize rowSize_;
};
