#pragma once

#include <QHash>
#include <QList>
#include <QSplitter>

// The vertical splitter of the message list and the three panes. A handle resizes only the
// control on its side away from the middle pane (the list or top pane above it, the bottom
// pane below it) and the middle pane, which takes or gives what the other gains or loses;
// the drag stops where either would go below its minimum height.
class PaneSplitter : public QSplitter {
    Q_OBJECT
public:
    using QSplitter::QSplitter;

    // The pane that grows and shrinks with every drag; set once the panes are added.
    void setMiddle(QWidget* middle) { middle_ = middle; }

    // Shows or hides pane together with the handle above it. A pane that appears gets back the
    // height it had when it was last shown, never less than kLeastShownHeight, taken from the
    // middle pane first and then from the panes above it, each kept at its minimum height.
    void showPane(QWidget* pane, bool shown);

    // The height pane has, or comes back with while it is hidden; a smaller one is raised. Set
    // it once the splitter is laid out.
    int paneHeight(QWidget* pane) const;
    void setPaneHeight(QWidget* pane, int height);

    // A few lines of text: no pane appears lower than this.
    static constexpr int kLeastShownHeight = 64;

    // The sizes after handle (1 to count() - 1) was dragged by delta pixels (down is
    // positive), from sizes, with the middle widget at middleIndex.
    static QList<int> draggedSizes(QList<int> sizes, const QList<int>& minimums, int handle,
                                   int middleIndex, int delta);

protected:
    QSplitterHandle* createHandle() override;

private:
    friend class PaneSplitterHandle;
    void dragHandle(int handle, int delta, const QList<int>& sizesAtPress);

    QWidget* middle_ = nullptr;
    // The heights hidden panes come back with.
    QHash<const QWidget*, int> hiddenHeights_;
};
