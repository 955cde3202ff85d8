#include "scripting/result_lines_model.h"

#include <algorithm>

#include "common/line_list.h"
#include "gui/latin1.h"

namespace {

// Lines longer than this are kept whole but widen the list no further.
constexpr std::size_t kWidestShownLine = 4096;
constexpr int kRowPadding = 8;

}  // namespace

void ResultLinesModel::setText(std::string text) {
    beginResetModel();
    text_ = std::move(text);
    lines_ = veltrace::splitLineViews(text_);
    std::size_t longest = 0;
    for (const auto line : lines_) {
        longest = std::max(longest, std::min(line.size(), kWidestShownLine));
    }
    rowSize_ = QSize(characterWidth_ * static_cast<int>(longest) + kRowPadding, rowHeight_);
    endResetModel();
}

std::string ResultLinesModel::joinedText() const {
    std::size_t size = 0;
    for (const auto line : lines_) {
        size += line.size() + 1;
    }
    std::string text;
    text.reserve(size);
    for (const auto line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

void ResultLinesModel::setCellMetrics(int characterWidth, int rowHeight) {
    characterWidth_ = characterWidth;
    rowHeight_ = rowHeight;
}

int ResultLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ResultLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= lines_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return veltrace::fromLatin1(lines_[static_cast<std::size_t>(index.row())]);
    }
    if (role == Qt::SizeHintRole && rowHeight_ > 0) {
        return rowSize_;
    }
    return {};
}
