/*
 * Gives the panes' splitter handles a drag of their own, and lets single panes be hidden and shown
 * again. A handle keeps the sizes and the pointer's height from the press, and each move hands the
 * whole distance moved since then to dragHandle. dragHandle gathers the minimum heights and gets
 * the new sizes from draggedSizes, which depends only on its arguments. paneHeight, setPaneHeight
 * and showPane share hiddenHeights_: a hidden pane's height is stored there and taken back when
 * the pane is shown.
 */
#include "app/pane_splitter.h"

#include <QMouseEvent>
#include <algorithm>

// Takes the drag from QSplitter, whose handles push panes beyond their neighbours once the one
// next to them is at its minimum.
class PaneSplitterHandle : public QSplitterHandle {
public:
    PaneSplitterHandle(Qt::Orientation orientation, PaneSplitter* parent)
        : QSplitterHandle(orientation, parent), panes_(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            // The pointer's screen height and the sizes are kept so that each move is worked out
            // from the same start, not added to the last move.
            pressY_ = event->globalPosition().toPoint().y();
            sizesAtPress_ = panes_->sizes();
            dragging_ = true;
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dragging_ && event->buttons().testFlag(Qt::LeftButton)) {
            // A handle's index in the splitter is that of the widget below it.
            panes_->dragHandle(panes_->indexOf(this),
                               event->globalPosition().toPoint().y() - pressY_, sizesAtPress_);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            dragging_ = false;
        }
    }

private:
    PaneSplitter* panes_;
    bool dragging_ = false;
    int pressY_ = 0;
    QList<int> sizesAtPress_;
};

QSplitterHandle* PaneSplitter::createHandle() {
    return new PaneSplitterHandle(orientation(), this);
}

QList<int> PaneSplitter::draggedSizes(QList<int> sizes, const QList<int>& minimums, int handle,
                                      int middleIndex, int delta) {
    // Handle 0 stands before the first widget and resizes nothing; any index out of range returns
    // the sizes unchanged.
    if (handle <= 0 || handle >= sizes.size() || middleIndex < 0 || middleIndex >= sizes.size()) {
        return sizes;
    }
    // A handle above the middle pane resizes the control above it; one below, the control
    // below it. Down grows the control above and shrinks the one below.
    const bool above = handle <= middleIndex;
    const int resized = above ? handle - 1 : handle;
    const int growth = above ? delta : -delta;
    if (resized == middleIndex) {
        return sizes;
    }
    const int most = sizes[middleIndex] - minimums[middleIndex];
    const int least = minimums[resized] - sizes[resized];
    // Middle 300 with minimum 50 gives most 250; resized 100 with minimum 64 gives least -36. A
    // delta of 400 becomes 250, and -100 becomes -36. The min and max keep the lower bound at or
    // below the upper one even for a pane already under its minimum.
    const int change = std::clamp(growth, std::min(least, 0), std::max(most, 0));
    sizes[resized] += change;
    sizes[middleIndex] -= change;
    return sizes;
}

void PaneSplitter::dragHandle(int handle, int delta, const QList<int>& sizesAtPress) {
    QList<int> minimums;
    for (int i = 0; i < count(); ++i) {
        // A hidden pane has no minimum; a shown one keeps at least one pixel, so it cannot
        // collapse to nothing.
        minimums << (widget(i)->isHidden() ? 0 : std::max(widget(i)->minimumHeight(), 1));
    }
    setSizes(draggedSizes(sizesAtPress, minimums, handle, indexOf(middle_), delta));
}

int PaneSplitter::paneHeight(QWidget* pane) const {
    const int index = indexOf(pane);
    if (index < 0) {
        return 0;
    }
    // A hidden pane with no stored height answers with its widget's height.
    const int height =
        pane->isHidden() ? hiddenHeights_.value(pane, pane->height()) : sizes()[index];
    return std::max(height, kLeastShownHeight);
}

void PaneSplitter::setPaneHeight(QWidget* pane, int height) {
    const int index = indexOf(pane);
    if (index < 0) {
        return;
    }
    height = std::max(height, kLeastShownHeight);
    if (pane->isHidden()) {
        // For a hidden pane the height is only stored; showPane applies it.
        hiddenHeights_[pane] = height;
        return;
    }
    QList<int> heights = sizes();
    heights[index] = height;
    setSizes(heights);
}

void PaneSplitter::showPane(QWidget* pane, bool shown) {
    const int index = indexOf(pane);
    if (index < 0 || pane->isHidden() == !shown) {
        return;
    }
    if (!shown) {
        // The height is stored before hiding, while sizes() still reports the pane's room.
        hiddenHeights_[pane] = std::max(sizes()[index], kLeastShownHeight);
        pane->hide();
        handle(index)->hide();
        return;
    }
    QList<int> heights = sizes();
    const int wanted = paneHeight(pane);
    hiddenHeights_.remove(pane);
    // The room, the handle's included, comes from the middle pane, then from the panes nearest
    // to it above.
    int needed = wanted + handleWidth();
    const int middleIndex = indexOf(middle_);
    QList<int> givers;
    if (middleIndex >= 0) {
        givers << middleIndex;
    }
    // After the middle pane the givers come in falling index order, skipping hidden panes and the
    // one being shown.
    for (int i = count() - 1; i >= 0; --i) {
        if (i != index && i != middleIndex && !widget(i)->isHidden()) {
            givers << i;
        }
    }
    for (const int giver : givers) {
        const int spare = heights[giver] - std::max(widget(giver)->minimumHeight(), 1);
        const int given = std::clamp(needed, 0, std::max(spare, 0));
        heights[giver] -= given;
        needed -= given;
    }
    // What the givers could not spare comes off the pane shown: wanting 120 with a 5-pixel handle
    // needs 125; if the middle pane spares 100 and the next 10, the pane gets 120 - 15 = 105.
    heights[index] = std::max(wanted - needed, 0);
    pane->show();
    handle(index)->show();
    // The sizes are set after showing, so that the pane is no longer hidden when they are given.
    setSizes(heights);
}
