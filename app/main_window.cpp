#include "app/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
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
#include "app/find_dialog.h"
#include "app/find_state.h"
#include "app/menu_item.h"
#include "app/message_list_model.h"
#include "app/message_list_view.h"
#include "app/pane_edit_actions.h"
#include "app/pane_splitter.h"
#include "app/pictures.h"
#include "flow/form_flow.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "gui/screen_fit.h"
#include "log/log_index.h"
#include "log/summary_row.h"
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
      actions_(createFormLogActions(this)),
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
    createToolBar();
    createMenu();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setFixedHeight(kStatusBarHeight);
    setStatusBar(StatusBar);

    OpenDialog = new QFileDialog(this, "Open");
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // "*.*" stands for every file: here a name needs no dot to be listed.
    OpenDialog->setNameFilter("Alle Dateien(*.*) (*)");
    OpenDialog->setOption(QFileDialog::HideNameFilterDetails);
    // Enter on a typed path closes the dialog while the name completion may still be open; left
    // open, it would take the next key.
    connect(OpenDialog, &QDialog::finished, this, [this] {
        for (const QCompleter* completer : OpenDialog->findChildren<QCompleter*>()) {
            if (completer->popup() != nullptr) {
                completer->popup()->hide();
            }
        }
    });

    FindDialog1 = new TFindDialog(this);
    createFindTools();
    new PaneEditActions(this, {RichEdit1, RichEdit2, RichEdit3}, actions_.EditCut1,
                        actions_.EditCopy1, actions_.EditPaste1);
    connectHandlers();
    createFlow();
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

    auto addButton = [this](const char* name, QAction* action) {
        ToolBar1->addAction(action);
        QWidget* button = ToolBar1->widgetForAction(action);
        button->setObjectName(name);
        button->setFixedSize(23, 22);
        button->setFocusPolicy(Qt::NoFocus);
    };
    auto addGap = [this](const char* name) {
        QAction* separator = ToolBar1->addSeparator();
        separator->setObjectName(name);
        QWidget* gap = ToolBar1->widgetForAction(separator);
        gap->setObjectName(name);
        gap->setFixedWidth(8);
    };
    addButton("ToolButton9", actions_.FileNew1);
    addButton("ToolButton1", actions_.FileOpen1);
    addButton("ToolButton2", actions_.FileSave1);
    addGap("ToolButton3");
    addButton("ToolButton7", actions_.FileSend1);
    addGap("ToolButton8");
    addButton("ToolButton4", actions_.EditCut1);
    addButton("ToolButton5", actions_.EditCopy1);
    addButton("ToolButton6", actions_.EditPaste1);
    addGap("ToolButton10");
    addButton("ToolButton11", actions_.runAwk);
    addGap("ToolButton12");
    addButton("ToolButton13", actions_.Find);
    addGap("ToolButton14");
    addButton("ToolButton15", actions_.showFlow);
}

void TFormLog::createMenu() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    auto addMenu = [MainMenu1](const char* name, const char* caption, const char* hint) {
        QMenu* menu = MainMenu1->addMenu(caption);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        menu->menuAction()->setStatusTip(QString::fromUtf8(hint));
        return menu;
    };
    auto addSeparator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(name);
    };

    QMenu* File1 = addMenu("File1", "&File", "Dateibefehle");
    addMenuItem(File1, "FileNewItem", actions_.FileNew1, "&New");
    addMenuItem(File1, "FileOpenItem", actions_.FileOpen1, "Open");
    addMenuItem(File1, "FileReloadItem", actions_.FileReload1, "Reload");
    addMenuItem(File1, "FileSaveItem", actions_.FileSave1, "&Save");
    addMenuItem(File1, "FileSaveAsItem", actions_.FileSaveAs1, "Save &as ...");
    addSeparator(File1, "N1");
    addMenuItem(File1, "FileSendItem", actions_.FileSend1, "Sen&d");
    addSeparator(File1, "N2");
    addMenuItem(File1, "FileExitItem", actions_.FileExit1, "Exit");

    QMenu* Edit1 = addMenu("Edit1", "&Edit", "Anweisungen zur Bearbeitung");
    addMenuItem(Edit1, "CutItem", actions_.EditCut1, "Cut");
    addMenuItem(Edit1, "CopyItem", actions_.EditCopy1, "Copy");
    addMenuItem(Edit1, "PasteItem", actions_.EditPaste1, "Paste");

    QMenu* mnuFind = addMenu("mnuFind", "F&ind", "");
    addMenuItem(mnuFind, "mnuFindStr", actions_.Find, "Find");

    QMenu* mnuOptions = addMenu("mnuOptions", "&Options", "");
    mnuToolBarVisible = mnuOptions->addAction("Toolbar visible");
    mnuToolBarVisible->setObjectName("mnuToolBarVisible");
    mnuToolBarVisible->setCheckable(true);
    mnuToolBarVisible->setChecked(true);
    addMenuItem(mnuOptions, "Awk1", actions_.runAwk, "run Awk");
    addMenuItem(mnuOptions, "Flow1", actions_.showFlow, "Message flow");
    createStatistics(mnuOptions);
    createFollowing(mnuOptions);

    QMenu* Help1 = addMenu("Help1", "&Help", "Hilfethemen");
    addMenuItem(Help1, "Help2", actions_.Helpshow, "Help");
    addSeparator(Help1, "N3");
    addMenuItem(Help1, "HelpAboutItem", actions_.HelpAbout1, "About &Info...");
}

template <typename Handler>
void TFormLog::onTriggered(QAction* action, Handler handler) {
    connect(action, &QAction::triggered, this, [this, handler] {
        veltrace::runGuarded(this, [this, handler] { (this->*handler)(); });
    });
}

void TFormLog::connectHandlers() {
    onTriggered(actions_.FileNew1, &TFormLog::FileNew1Execute);
    onTriggered(actions_.FileOpen1, &TFormLog::FileOpen1Execute);
    onTriggered(actions_.FileReload1, &TFormLog::FileReload1Execute);
    onTriggered(actions_.FileSave1, &TFormLog::FileSave1Execute);
    onTriggered(actions_.FileSaveAs1, &TFormLog::FileSaveAs1Execute);
    onTriggered(actions_.FileSend1, &TFormLog::FileSend1Execute);
    onTriggered(actions_.FileExit1, &TFormLog::FileExit1Execute);
    onTriggered(actions_.HelpAbout1, &TFormLog::HelpAbout1Execute);
    onTriggered(actions_.Helpshow, &TFormLog::HelpshowExecute);
    onTriggered(actions_.runAwk, &TFormLog::runAwkExecute);
    onTriggered(actions_.Find, &TFormLog::FindExecute);
    onTriggered(mnuToolBarVisible, &TFormLog::mnuToolBarVisibleClick);
    connect(messageFilter_, &MessageFilter::changed, this, &TFormLog::updateListNotice);
    connect(this, &TFormLog::logOpened, this, [this] {
        updateListNotice();
        if (log().messageCount() == 0) {
            StatusBar->showMessage(static_cast<MessageListView*>(ListBox1)->notice());
        }
    });
    connect(FindDialog1, &TFindDialog::findNext, this,
            [this] { veltrace::runGuarded(FindDialog1, [this] { FindDialog1Find(); }); });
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
