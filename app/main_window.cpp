#include "app/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include "app/column_heading.h"
#include "app/export_controller.h"
#include "app/filter_controller.h"
#include "app/find_controller.h"
#include "app/find_dialog.h"
#include "app/flow_link.h"
#include "app/follow_controller.h"
#include "app/go_to_controller.h"
#include "app/mark_controller.h"
#include "app/message_list_model.h"
#include "app/message_list_view.h"
#include "app/pane_edit_actions.h"
#include "app/pane_splitter.h"
#include "app/pictures.h"
#include "app/result_window_link.h"
#include "app/time_reference.h"
#include "flow/form_flow.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "gui/screen_fit.h"
#include "log/index/log_index.h"
#include "log/row/summary_row.h"
#include "scripting/result_window.h"
#include "scripting/script_dialog.h"
#include "statistics/form_statistics.h"

namespace {

constexpr QPoint kDesignedPlace(29, 0);
constexpr QSize kOuterSize(964, 733);
// A remembered size below this comes from a damaged settings file, not from a user.
constexpr int kToolBarHeight = 30;
constexpr int kHeadingHeight = 15;
constexpr int kRowHeight = 15;
constexpr int kStatusBarHeight = 19;
constexpr int kSplitterWidth = 12;
// Dragging a splitter never squeezes a pane below this.
constexpr int kPaneMinimumHeight = 30;
constexpr int kBottomPaneHeight = 272;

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

TFormLog::TFormLog(QWidget* parent)
    : QMainWindow(parent),
      commands_(this),
      log_(std::make_unique<veltrace::LogIndex>()),
      messageFilter_(new MessageFilter(this)),
      listModel_(new MessageListModel(messageFilter_, this)) {
    setObjectName("FormLog");
    setWindowTitle(QString::fromUtf8(veltrace::kApplicationTitle));
    setWindowIcon(picture("window_icon"));
    // The tool bar is shown and hidden through the Options menu only, whose check mark follows it.
    setContextMenuPolicy(Qt::NoContextMenu);
    move(kDesignedPlace);
    resize(kOuterSize);

    createPanes();
    createCommands();
    createToolBar();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setFixedHeight(kStatusBarHeight);
    setStatusBar(StatusBar);

    createOpenDialog();

    LogWork& work = *this;
    resultLink_ = std::make_unique<ResultWindowLink>(this, work, *this);
    FindDialog1 = new TFindDialog(this);
    createFindTools();
    new PaneEditActions(this, {RichEdit1, RichEdit2, RichEdit3}, commands_.action("EditCut1"),
                        commands_.action("EditCopy1"), commands_.action("EditPaste1"));
    connectHandlers();
    createFollowing();
    FormFlow = new TFormFlow(this);
    flowLink_ = new FlowLink(this, FormFlow, work, *this, ListBox1->selectionModel());
    createStatistics();
    createExports();
    createOverview();
    createColourRules();
    createContextMenus();
    createMarks();
}

TFormLog::~TFormLog() = default;

void TFormLog::createPanes() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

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
    const QFontMetrics rowMetrics(messageFont());
    const int textMargin =
        ListBox1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBox1) + 1;
    listModel_->setRowSize(
        QSize(rowMetrics.horizontalAdvance(QString(veltrace::kRowWidth, u' ')) + 2 * textMargin,
              kRowHeight));
    listModel_->setLog(log_.get());
    ListBox1->setModel(listModel_);

    RichEdit1 = createPane("RichEdit1", paneSplitter_);
    RichEdit2 = createPane("RichEdit2", paneSplitter_);
    RichEdit3 = createPane("RichEdit3", paneSplitter_);
    for (int i = 0; i < paneSplitter_->count(); ++i) {
        // Only the middle pane grows and shrinks with the window.
        paneSplitter_->setStretchFactor(i, paneSplitter_->widget(i) == RichEdit2 ? 1 : 0);
    }
    paneSplitter_->setMiddle(RichEdit2);
    paneSplitter_->setSizes({164, 32, 119, kBottomPaneHeight});
    colourHandle(paneSplitter_, 1, "Splitter1", QColor(0x00, 0x80, 0x80));
    colourHandle(paneSplitter_, 2, "Splitter2", QColor(0x00, 0x80, 0x00));
    colourHandle(paneSplitter_, 3, "Splitter3", QColor(0x80, 0x80, 0x00));

    setTabOrder(RichEdit1, RichEdit2);
    setTabOrder(RichEdit2, RichEdit3);
    setTabOrder(RichEdit3, ListBox1);
    setCentralWidget(central);

    connect(ListBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TFormLog::alignHeading);
}

void TFormLog::createToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setFixedHeight(kToolBarHeight);
    // The buttons stand side by side from 5 pixels off the left edge.
    ToolBar1->setStyleSheet("QToolBar { padding-left: 5px; spacing: 0px; }");
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    commands_.fillToolBar(ToolBar1, {{"ToolButton9", "FileNew1"},
                                     {"ToolButton1", "FileOpen1"},
                                     {"ToolButton2", "FileSave1"},
                                     {"ToolButton3", nullptr},
                                     {"ToolButton7", "FileSend1"},
                                     {"ToolButton8", nullptr},
                                     {"ToolButton4", "EditCut1"},
                                     {"ToolButton5", "EditCopy1"},
                                     {"ToolButton6", "EditPaste1"},
                                     {"ToolButton10", nullptr},
                                     {"ToolButton11", "runAwk"},
                                     {"ToolButton12", nullptr},
                                     {"ToolButton13", "Find"},
                                     {"ToolButton14", nullptr},
                                     {"ToolButton15", "showFlow"}});
}

void TFormLog::connectHandlers() {
    connect(messageFilter_, &MessageFilter::changed, this, &TFormLog::updateListNotice);
    connect(this, &TFormLog::logOpened, this, [this] {
        updateListNotice();
        if (log().messageCount() == 0) {
            StatusBar->showMessage(static_cast<MessageListView*>(ListBox1)->notice());
        }
    });
    // A mouse press moves the current row before it selects it: the selection is what counts.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selectingByProgram_) {
            stopFollowing();
            veltrace::runGuarded(this, [this] { runLogWork([this] { ListBox1Click(); }, {}); });
        }
    });
}

void TFormLog::setScriptWindows(TFormAwkSelect* formAwkSelect, TFormAwkResult* formAwkResult) {
    FormAwkSelect = formAwkSelect;
    FormAwkResult = formAwkResult;
    resultLink_->setResultWindow(formAwkResult);
    connect(FormAwkSelect, &TFormAwkSelect::runStarting, RichEdit2, &QPlainTextEdit::clear);
    connect(FormAwkResult, &TFormAwkResult::timeKeyChosen, this, &TFormLog::selectMessageByTimeKey);
}

void TFormLog::alignHeading() {
    // The rows' text starts a small margin inside the list's viewport; the heading's first
    // character goes exactly above it, wherever the list is scrolled sideways.
    const int textMargin =
        ListBox1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBox1) + 1;
    const int viewportLeft =
        ListBox1->viewport()->mapTo(this, QPoint(0, 0)).x() - Label1->mapTo(this, QPoint(0, 0)).x();
    Label1->setTextLeft(viewportLeft + textMargin - ListBox1->horizontalScrollBar()->value());
}

void TFormLog::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    alignHeading();
    if (!shownBefore_) {
        shownBefore_ = true;
        if (designedSizeOnShow_) {
            fitOuterSize();
        }
        FormShow();
    }
}

void TFormLog::fitOuterSize() {
    veltrace::placeWindow(this, QRect(kDesignedPlace, kOuterSize));
}

void TFormLog::resetLayout() {
    showNormal();
    move(kDesignedPlace);
    if (windowHandle() != nullptr) {
        fitOuterSize();
    } else {
        resize(kOuterSize);
    }
    paneSplitter_->setSizes({164, 32, 119, kBottomPaneHeight});
    // A hidden bottom pane comes back at its designed height.
    paneSplitter_->setPaneHeight(RichEdit3, kBottomPaneHeight);
    if (ToolBar1->isHidden()) {
        mnuToolBarVisibleClick();
    }
    commands_.action("mnuOverview")->setChecked(true);
}

bool TFormLog::restoreRememberedGeometry(const QByteArray& geometry) {
    if (!veltrace::restoreUsableGeometry(this, geometry, veltrace::kLeastRememberedSize)) {
        return false;
    }
    designedSizeOnShow_ = false;
    return true;
}

void TFormLog::closeEvent(QCloseEvent* event) {
    // The program ends with its main window; the other windows go with it.
    if (FormAwkResult != nullptr) {
        FormAwkResult->hide();
    }
    FindDialog1->hide();
    FormFlow->hide();
    FormStatistics->hide();
    QMainWindow::closeEvent(event);
}
