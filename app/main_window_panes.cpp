// The column heading, the message list and the three panes in their splitter.
#include <QAbstractItemView>
#include <QFontDatabase>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include "app/column_heading.h"
#include "app/main_window.h"
#include "app/message_list_model.h"
#include "app/message_list_view.h"
#include "app/pane_splitter.h"
#include "gui/latin1.h"
#include "log/row/summary_row.h"

namespace {

constexpr int kHeadingHeight = 15;
constexpr int kRowHeight = 15;
constexpr int kSplitterWidth = 12;
// Dragging a splitter never squeezes a pane below this.
constexpr int kPaneMinimumHeight = 30;
constexpr int kBottomPaneHeight = 272;
// The list and the three panes, from the top.
const QList<int> kDesignedPaneHeights{164, 32, 119, kBottomPaneHeight};

QFont messageFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    font.setFixedPitch(true);
    return font;
}

QPlainTextEdit* createPane(const char* name, QWidget* parent) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setFont(messageFont());
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setTabChangesFocus(true);
    pane->setMinimumHeight(kPaneMinimumHeight);
    return pane;
}

void colourHandle(QSplitter* splitter, int index, const char* name, const QColor& colour) {
    QSplitterHandle* handle = splitter->handle(index);
    handle->setObjectName(name);
    QPalette palette = handle->palette();
    palette.setColor(QPalette::Window, colour);
    handle->setPalette(palette);
    handle->setAutoFillBackground(true);
}

}  // namespace

// Builds the central widget from the top: the heading, then a vertical splitter holding the list
// and the three panes in that order. Stretch factors, sizes and handle colours are set only after
// all four widgets are in the splitter, because they address widgets and handles by index.
void TFormLog::createPanes() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // With no margins or spacing the heading sits directly on the list, so the offsets that
    // alignHeading measures between the two stay small and stable.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The heading draws its own text, and alignHeading moves that text sideways to follow the
    // list's horizontal scrolling.
    Label1 = new ColumnHeading(veltrace::fromLatin1(veltrace::kColumnHeading), central);
    Label1->setObjectName("Label1");
    Label1->setFont(messageFont());
    Label1->setFixedHeight(kHeadingHeight);
    // A narrow window shows the heading's left part, as it shows the rows' left part.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette headingColours = Label1->palette();
    headingColours.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    headingColours.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(headingColours);
    Label1->setAutoFillBackground(true);
    layout->addWidget(Label1);

    // Collapsing is turned off, so together with each pane's minimum height no pane can be dragged
    // away entirely.
    paneSplitter_ = new PaneSplitter(Qt::Vertical, central);
    paneSplitter_->setObjectName("PaneSplitter");
    paneSplitter_->setHandleWidth(kSplitterWidth);
    paneSplitter_->setChildrenCollapsible(false);
    paneSplitter_->setOpaqueResize(true);
    layout->addWidget(paneSplitter_);

    ListBox1 = new MessageListView(paneSplitter_);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setFont(messageFont());
    ListBox1->setUniformItemSizes(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListBox1->setMinimumHeight(kPaneMinimumHeight);
    // One row's width is kRowWidth spaces in the fixed-pitch font plus the text margin on both
    // sides; for instance a 7-pixel advance, 100 characters and a margin of 3 give 706 pixels. The
    // horizontal scroll bar then covers the whole row.
    const QFontMetrics rowMetrics(messageFont());
    // This must be the same margin that alignHeading computes, or the heading would stand a few
    // pixels off the rows' text.
    const int textMargin =
        ListBox1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBox1) + 1;
    listModel_->setRowSize(
        QSize(rowMetrics.horizontalAdvance(QString(veltrace::kRowWidth, u' ')) + 2 * textMargin,
              kRowHeight));
    // The model gets its log before the view gets the model, so the view's first question for the
    // row count already sees the log.
    listModel_->setLog(log_.get());
    ListBox1->setModel(listModel_);

    RichEdit1 = createPane("RichEdit1", paneSplitter_);
    RichEdit2 = createPane("RichEdit2", paneSplitter_);
    RichEdit3 = createPane("RichEdit3", paneSplitter_);
    // The splitter holds four widgets here. Only RichEdit2 gets factor 1, so height won or lost by
    // resizing the window goes to it alone.
    for (int i = 0; i < paneSplitter_->count(); ++i) {
        // Only the middle pane grows and shrinks with the window.
        paneSplitter_->setStretchFactor(i, paneSplitter_->widget(i) == RichEdit2 ? 1 : 0);
    }
    paneSplitter_->setMiddle(RichEdit2);
    // The heights are taken in widget order: list, RichEdit1, RichEdit2, RichEdit3.
    paneSplitter_->setSizes(kDesignedPaneHeights);
    // Handle 0 stands before the first widget and is never shown. Handles 1 to 3 lie below the
    // list, RichEdit1 and RichEdit2 respectively.
    colourHandle(paneSplitter_, 1, "Splitter1", QColor(0x00, 0x80, 0x80));
    colourHandle(paneSplitter_, 2, "Splitter2", QColor(0x00, 0x80, 0x00));
    colourHandle(paneSplitter_, 3, "Splitter3", QColor(0x80, 0x80, 0x00));

    setTabOrder(RichEdit1, RichEdit2);
    setTabOrder(RichEdit2, RichEdit3);
    // Tab goes through the panes from top to bottom and then back to the list. Each pane passes
    // Tab on as focus because createPane set setTabChangesFocus.
    setTabOrder(RichEdit3, ListBox1);
    setCentralWidget(central);

    // Every horizontal scroll of the list moves the heading's text to match.
    connect(ListBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TFormLog::alignHeading);
}

// Example: if the viewport begins 20 px to the right of the heading, the margin is 3 and the list
// is scrolled 50 px, the text starts at 20 + 3 - 50 = -27, partly off the heading's left edge just
// as the rows are.
void TFormLog::alignHeading() {
    // The rows' text starts a small margin inside the list's viewport; the heading's first
    // character goes exactly above it, wherever the list is scrolled sideways.
    const int textMargin =
        ListBox1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBox1) + 1;
    // Both points are mapped into the window, so the difference holds however the layout or the
    // mark column shifts the viewport.
    const int viewportLeft =
        ListBox1->viewport()->mapTo(this, QPoint(0, 0)).x() - Label1->mapTo(this, QPoint(0, 0)).x();
    Label1->setTextLeft(viewportLeft + textMargin - ListBox1->horizontalScrollBar()->value());
}

void TFormLog::placePanesAsDesigned() {
    // The sizes are set first, and then the bottom pane alone is given its designed height through
    // PaneSplitter.
    paneSplitter_->setSizes(kDesignedPaneHeights);
    // A hidden bottom pane comes back at its designed height.
    paneSplitter_->setPaneHeight(RichEdit3, kBottomPaneHeight);
}
