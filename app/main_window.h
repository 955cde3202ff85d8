#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_registry.h"
#include "app/disk_file_state.h"
#include "app/growth_tally.h"
#include "app/log_work.h"
#include "app/message_selection.h"
#include "app/query_terms.h"
#include "log/export/row_export.h"

class ColourRulesController;
class ColumnHeading;
class ExportController;
class FilterBar;
class FilterController;
class FindController;
class FollowController;
class FlowLink;
class GoToController;
class MarkController;
class TimeReference;
class ResultWindowLink;
class OverviewStrip;
class MessageFilter;
class LogWatcher;
class LogWorkGuard;
class MessageListModel;
class QLabel;
class QFileDialog;
class QListView;
class QMenu;
class QPlainTextEdit;
class PaneSplitter;
class QStatusBar;
class QToolBar;
class TFindDialog;
class TFormFlow;
class TFormStatistics;
class TFormCalls;
class TFormAwkResult;
class TFormAwkSelect;

namespace veltrace {
class LogIndex;
}  // namespace veltrace

// The main window: the message list of the opened log and the selected message in three panes.
class TFormLog : public QMainWindow, public MessageSelection, private LogWork {
    Q_OBJECT
public:
    explicit TFormLog(QWidget* parent = nullptr);
    ~TFormLog() override;

    void setScriptWindows(TFormAwkSelect* formAwkSelect, TFormAwkResult* formAwkResult);

    // The words after the program path on its command line, and the folder the program was
    // started from, against which a relative name is taken.
    void setCommandLine(const QStringList& arguments, const QString& startFolder);

    // Loads the log at path, lists its messages and shows the first one. A file that cannot be
    // read fails with the file error and leaves the log that was open before; so does a load
    // the user cancels, without an error.
    void OpenFile(const QString& path);

    // Shows the selected message in the three panes.
    void readMsgContent();

    // Puts the window, its panes and its tool bar back as designed.
    void resetLayout();

    // Takes a remembered place, size and state (from QWidget::saveGeometry) instead of the
    // designed ones; false, and the designed ones stay, when the bytes hold none.
    bool restoreRememberedGeometry(const QByteArray& geometry);

    // How long a load or a search runs before it shows its progress.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

    // The window's commands; others may add theirs.
    CommandRegistry& commands() { return commands_; }

    std::optional<veltrace::MessageNumber> selectedMessage() const override;
    std::optional<veltrace::MessageNumber> shownMessage() const override { return shownMessage_; }
    void chooseMessage(veltrace::MessageNumber message, Chooser chooser) override;

    // Which messages the list shows, in which rows: all, or those the filter keeps.
    const MessageFilter& messageFilter() const override { return *messageFilter_; }

public slots:
    // Selects, shows and scrolls to the first message with this time key, without the search
    // back into the result window that a user's selection starts.
    void selectMessageByTimeKey(const QByteArray& key);

signals:
    // A log was opened and its first message is shown.
    void firstMessageShown();

    // The log at path was read and is listed, with or without messages.
    void logOpened(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The heading, the list and the panes, in main_window_panes.cpp.
    void createPanes();
    void placePanesAsDesigned();
    // The commands and the menus that hold them, in main_window_commands.cpp.
    void createCommands();
    void createToolBar();
    void connectHandlers();

    void createOpenDialog();
    void FormShow();
    void openCommandLineFile();
    void WMDropFiles(const QString& firstPath);
    void FileOpen1Execute();
    void FileReload1Execute();
    // Loads the log at path in place of the open one; false when the user cancelled the load.
    // A reload keeps the filter, the result window and what the program was given of the log.
    bool loadLog(const QString& path, bool reload);
    void FileSend1Execute();
    void HelpAbout1Execute();
    void HelpshowExecute();
    void runAwkExecute();
    // Find, filter and go to, in main_window_find.cpp.
    void createFindTools();
    void logReplaced();
    void updateMessagePosition();
    // The place of the shown message among the matches Find counted, in the status bar.
    void updateFindMatchPlace();
    void mnuToolBarVisibleClick();
    void ListBox1Click();

    // The statistics window and its links with the list.
    void createStatistics();
    // Save as, Export rows and the copies of the list, in main_window_exports.cpp.
    void createExports();
    void showStatisticsExecute();
    // The calls window and its links with the list, in main_window_calls.cpp.
    void createCalls();
    void showCallsExecute();
    // The query term of the call a list row's message belongs to, if it belongs to one.
    std::optional<QString> callTermOfRow(int row) const;
    // The overview strip beside the list, in main_window_overview.cpp.
    void createOverview();
    void showOverview(bool shown);
    void updateOverviewRows();
    void updateOverviewBand();
    // The colour rules' links with the windows, in main_window_colours.cpp.
    void createColourRules();
    // Marks and the time reference, in main_window_marks.cpp.
    void createMarks();
    void marksLogReplaced();
    void marksChanged();
    void showMarks();
    void updateOverviewMarks();
    void updateTimeDelta();
    void showTimeDelta(bool shown);
    // The heading over the list's columns, the delta column's included when it is shown.
    void updateColumnHeading();
    // The delta column as Export rows writes it; none while the list does not show it.
    veltrace::ExtraRowColumn timeDeltaExportColumn() const;
    // The words of the window's queries besides the row's fields and text ("marked").
    QueryTerms queryTerms() const;
    // Following the open log while it changes on disk.
    void createFollowing();
    // Acts on what became of the file; false when the log shown is not the file as it is now
    // (the user cancelled its reload).
    bool actOnFileChange(bool readFailed);
    void logGrew();
    bool reloadChangedLog();
    // The right-click menus of the list and the panes, in main_window_context_menus.cpp.
    void createContextMenus();
    void openContextMenuExecute();
    void stopFollowing() override;
    void readFailed() override;
    bool runLogWork(const std::function<void()>& work, std::function<void()> again) override;

    const veltrace::LogIndex& log() const override { return *log_; }
    std::chrono::milliseconds progressDelay() const override { return progressDelay_; }
    std::optional<veltrace::ListRow> selectedRow() const;
    // toMiddle: the row goes into the middle third of the list (see scrollToMiddle).
    void selectRowByProgram(veltrace::ListRow row, bool toMiddle = false);
    void showMessageContent(veltrace::MessageNumber message);
    void showBottomPane(bool shown);
    // Says in the list area why it is empty: no message in the file, or none that the filter
    // keeps; the panes then show nothing.
    void updateListNotice();
    void alignHeading();
    void fitOuterSize();

    CommandRegistry commands_;
    QToolBar* ToolBar1;
    ColumnHeading* Label1;
    QListView* ListBox1;
    PaneSplitter* paneSplitter_;
    QPlainTextEdit* RichEdit1;
    QPlainTextEdit* RichEdit2;
    QPlainTextEdit* RichEdit3;
    QStatusBar* StatusBar;
    QAction* mnuToolBarVisible;
    QFileDialog* OpenDialog;
    TFindDialog* FindDialog1;

    TFormAwkSelect* FormAwkSelect = nullptr;
    TFormAwkResult* FormAwkResult = nullptr;
    TFormFlow* FormFlow = nullptr;
    TFormStatistics* FormStatistics = nullptr;
    TFormCalls* FormCalls = nullptr;
    OverviewStrip* overview_ = nullptr;
    // The rows of the list that show a match of Find, ascending, as the strip draws them.
    std::vector<std::size_t> findMatchRows_;
    ColourRulesController* colourRules_ = nullptr;

    std::unique_ptr<veltrace::LogIndex> log_;
    MessageFilter* messageFilter_;
    MessageListModel* listModel_;
    FilterBar* filterBar_;
    QLabel* messagePosition_;
    QLabel* findMatchPlace_;
    std::unique_ptr<FindController> find_;
    std::unique_ptr<FilterController> filter_;
    std::unique_ptr<FollowController> follow_;
    std::unique_ptr<GoToController> goTo_;
    FlowLink* flowLink_ = nullptr;
    std::unique_ptr<ResultWindowLink> resultLink_;
    std::unique_ptr<ExportController> exports_;
    std::unique_ptr<MarkController> marks_;
    std::unique_ptr<TimeReference> timeReference_;
    QLabel* timeDelta_ = nullptr;
    bool timeDeltaShown_ = false;
    // The message the panes show.
    std::optional<veltrace::MessageNumber> shownMessage_;
    // Set while the program itself moves the selection, which is no click of the user.
    bool selectingByProgram_ = false;
    LogWatcher* logWatcher_ = nullptr;
    LogWorkGuard* workGuard_ = nullptr;
    // The file as it was when the user cancelled its reload: no reload starts by itself until
    // it changes again.
    std::optional<DiskFileState> declinedReload_;
    bool goneReported_ = false;
    GrowthTally growth_;
    QString growthNote_;

    bool hasCommandLine_ = false;
    QString commandLineName_;
    QString startFolder_;
    bool shownBefore_ = false;
    bool designedSizeOnShow_ = true;
    std::chrono::milliseconds progressDelay_{500};
};
