#pragma once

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
};
