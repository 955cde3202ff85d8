#pragma once

#include <QAbstractListModel>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The output lines of a script run for a list view. A script may print millions of lines, so
// they stay in the file's own bytes, with one view per line into them.
class ResultLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the lines by those of text (lines end at CR, LF or CR LF; the text at a NUL).
    void setText(std::string text);

    std::size_t lineCount() const { return lines_.size(); }
    std::string_view line(std::size_t row) const { return lines_[row]; }
    const std::vector<std::string_view>& lines() const { return lines_; }

    // Every line followed by LF.
    std::string joinedText() const;

    // The width of one character and the height of a row in the list's fixed-pitch font: every
    // row is as wide as the longest line, so that a view that asks one row only (all rows being
    // alike) still scrolls to the end of every line.
    void setCellMetrics(int characterWidth, int rowHeight);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::string text_;
    std::vector<std::string_view> lines_;
    int characterWidth_ = 0;
    int rowHeight_ = 0;
    QSize rowSize_;
};
