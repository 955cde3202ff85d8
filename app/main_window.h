#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

#include "app/form_log_actions.h"
#include "app/message_key_lookup.h"

class ColumnHeading;
class LogWatcher;
class MessageListModel;
class QFileDialog;
class QListView;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QToolBar;
class TFindDialog;
class TFormAwkResult;
class TFormAwkSelect;

namespace veltrace {
class LogIndex;
}

// The main window: the message list of the opened log and the selected message in three panes.
class TFormLog : public QMainWindow {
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

    // How long a load runs before it shows its progress.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

public slots:
    // Selects, shows and scrolls to the first message with this time key, without the search
    // back into the result window that a user's selection starts.
    void selectMessageByTimeKey(const QByteArray& key);

signals:
    // A log was opened and its first message is shown.
    void firstMessageShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createPanes();
    void createToolBar();
    void createMenu();
    void connectHandlers();
    template <typename Handler>
    void onTriggered(QAction* action, Handler handler);

    void FormShow();
    void openCommandLineFile();
    void WMDropFiles(const QString& firstPath);
    void FileOpen1Execute();
    void FileNew1Execute() {}
    void FileSave1Execute() {}
    void FileSaveAs1Execute() {}
    void FileSend1Execute();
    void FileExit1Execute();
    void HelpAbout1Execute();
    void HelpshowExecute();
    void runAwkExecute();
    void FindExecute();
    void FindDialog1Find();
    void mnuToolBarVisibleClick();
    void ListBox1Click();

    // Following the open log while it changes on disk.
    void createFollowing(QMenu* options);
    void logChangedOnDisk();
    void logGrew();
    void reloadChangedLog();
    void showLastMessage();
    void stopFollowing();

    const veltrace::LogIndex& log() const { return *log_; }
    int selectedRow() const;
    void selectRowByProgram(int row);
    void showBottomPane(bool shown);
    void alignHeading();
    void fitOuterSize();

    FormLogActions actions_;
    QToolBar* ToolBar1;
    ColumnHeading* Label1;
    QListView* ListBox1;
    QSplitter* paneSplitter_;
    QPlainTextEdit* RichEdit1;
    QPlainTextEdit* RichEdit2;
    QPlainTextEdit* RichEdit3;
    QStatusBar* StatusBar;
    QAction* mnuToolBarVisible;
    QFileDialog* OpenDialog;
    TFindDialog* FindDialog1;

    TFormAwkSelect* FormAwkSelect = nullptr;
    TFormAwkResult* FormAwkResult = nullptr;

    std::unique_ptr<veltrace::LogIndex> log_;
    MessageListModel* listModel_;
    MessageKeyLookup messageKeys_;
    // Set while the program itself moves the selection, which is no click of the user.
    bool selectingByProgram_ = false;
    QAction* mnuFollow = nullptr;
    LogWatcher* logWatcher_ = nullptr;
    bool loadingLog_ = false;

    bool hasCommandLine_ = false;
    QString commandLineName_;
    QString startFolder_;
    bool shownBefore_ = false;
    std::chrono::milliseconds progressDelay_{500};
};
