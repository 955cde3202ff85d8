/*
 * Builds the main window. It sets the designed place and size, then creates the panes, commands,
 * tool bar, status bar, dialogs and the controllers that link the list to the other windows; some
 * later steps use what earlier ones made. It connects a user's selection to showing the message.
 * It also fits the window on its first show, resets or restores its layout and hides the other
 * windows when it closes.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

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
#include "app/pictures.h"
#include "app/result_window_link.h"
#include "app/time_reference.h"
#include "calls/form_calls.h"
#include "flow/form_flow.h"
#include "gui/error_report.h"
#include "gui/message_filter.h"
#include "gui/screen_fit.h"
#include "log/index/log_index.h"
#include "scripting/result_window.h"
#include "scripting/script_dialog.h"
#include "statistics/form_statistics.h"

namespace {

// The window's designed top-left corner and outer size, used at construction, on first show and by
// resetLayout.
constexpr QPoint kDesignedPlace(29, 0);
constexpr QSize kOuterSize(964, 733);
constexpr int kToolBarHeight = 30;
constexpr int kStatusBarHeight = 19;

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

    // The window is handed on as LogWork, a private base that only code inside the class can
    // convert to.
    LogWork& work = *this;
    resultLink_ = std::make_unique<ResultWindowLink>(this, work, *this);
    FindDialog1 = new TFindDialog(this);
    createFindTools();
    // PaneEditActions takes the cut, copy and paste commands and the panes and list, so
    // createCommands and createPanes must already have run.
    new PaneEditActions(this, {RichEdit1, RichEdit2, RichEdit3}, ListBox1,
                        commands_.action("EditCut1"), commands_.action("EditCopy1"),
                        commands_.action("EditPaste1"));
    connectHandlers();
    createFollowing();
    FormFlow = new TFormFlow(this);
    // FlowLink is given the list's selection model, so it can only be created after createPanes
    // has made ListBox1.
    flowLink_ = new FlowLink(this, FormFlow, work, *this, ListBox1->selectionModel());
    createStatistics();
    createCalls();
    createExports();
    createOverview();
    createColourRules();
    createContextMenus();
    createMarks();
}

TFormLog::~TFormLog() = default;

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
    // For a log without messages, the list view's notice is also put in the status bar.
    connect(this, &TFormLog::logOpened, this, [this] {
        updateListNotice();
        if (log().messageCount() == 0) {
            StatusBar->showMessage(static_cast<MessageListView*>(ListBox1)->notice());
        }
    });
    // A mouse press moves the current row before it selects it: the selection is what counts.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Selections the program makes set selectingByProgram_ and are skipped here. A user's
        // selection stops following and shows the message as log work, with errors reported on
        // this window.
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
    // Each script run clears the middle pane first, and a time key chosen in the result window
    // selects its message here.
    connect(FormAwkSelect, &TFormAwkSelect::runStarting, RichEdit2, &QPlainTextEdit::clear);
    connect(FormAwkResult, &TFormAwkResult::timeKeyChosen, this, &TFormLog::selectMessageByTimeKey);
}

void TFormLog::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The heading is aligned on every show, while fitting the size and FormShow run on the first
    // show only.
    alignHeading();
    if (!shownBefore_) {
        shownBefore_ = true;
        // A remembered geometry clears designedSizeOnShow_, so the designed size is then not
        // forced on the first show.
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
    // Without a native window handle yet, only the plain designed size is set.
    if (windowHandle() != nullptr) {
        fitOuterSize();
    } else {
        resize(kOuterSize);
    }
    placePanesAsDesigned();
    // The menu handler is called only when the tool bar is hidden, so a shown tool bar is left as
    // it is.
    if (ToolBar1->isHidden()) {
        mnuToolBarVisibleClick();
    }
    commands_.action("mnuOverview")->setChecked(true);
}

bool TFormLog::restoreRememberedGeometry(const QByteArray& geometry) {
    // When the bytes restore no usable geometry, designedSizeOnShow_ stays set and the designed
    // size is applied on the first show.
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
    FormCalls->hide();
    QMainWindow::closeEvent(event);
}
