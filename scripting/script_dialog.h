#pragma once

#include <QDialog>
#include <QString>

#include "scripting/script_run.h"

class QLabel;
class QListWidget;
class QPushButton;
class TFormAwkResult;

// The modal dialog "Select Awk script": lists, creates, edits and runs the user's AWK scripts.
// Its hidden labels hold the path of the opened log (Label1) and of the script output (Label2).
class TFormAwkSelect : public QDialog {
    Q_OBJECT
public:
    // programFolder ends with "/"; the scripts live in its script folder (script_folder.h),
    // which an installed program makes and fills here. A missing script folder is reported
    // here, and the dialog then lists the folder that is current now.
    TFormAwkSelect(const QString& programFolder, TFormAwkResult* resultWindow,
                   QWidget* parent = nullptr);

    // The window that shows a run's output; it learns the dialog whose labels name the files.
    void setResultWindow(TFormAwkResult* resultWindow);

    QString logPath() const;
    void setLogPath(const QString& path);
    QString outputPath() const;

    // The name of the selected script, or the empty text; selecting a name that is not listed
    // leaves the selection as it is.
    QString selectedScript() const { return selectedEntry(); }
    void selectScript(const QString& name);

signals:
    // A run is about to start: the main window empties its middle pane.
    void runStarting();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* addButton(const char* name, const QString& caption, int left, int top, int width,
                           int height);
    void FormCreate();
    void readEntries();
    QString selectedEntry() const;
    QString selectedPath() const;

    void btnRunAwkClick();
    ScriptRunOutcome ExecNewProcess(const QString& batchFile);
    void reportRunFailure(const QString& script, const ScriptRunOutcome& outcome);
    void showResultWindow(bool outputComplete);
    void btnEditAwkClick();
    void btnExplorerClick();
    void btnNewAwkClick();
    bool confirmReplacing(const QString& path);
    void btnHelpAwkClick();
    void btnUpdateFilesClick();

    QString programFolder_;
    QString scriptFolder_;
    QString listFolder_;
    bool entriesRead_ = false;
    TFormAwkResult* resultWindow_;
    QListWidget* FileListBox1;
    QLabel* Label1;
    QLabel* Label2;
};
