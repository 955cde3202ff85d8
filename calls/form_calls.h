#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <cstddef>
#include <optional>

#include "calls/call_counting.h"
#include "gui/designed_place.h"

class CallTableModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// The window "Calls": the open log's messages grouped into calls, one row per call with its
// messages, times, parties, state and cause; a text that keeps the calls whose row contains it,
// and a summary of the calls shown. Counts in steps with progress, counts on as the log grows
// and again when it is replaced.
class TFormCalls : public QMainWindow {
    Q_OBJECT
public:
    // log gives the log that is open whenever asked.
    explicit TFormCalls(CallCounting::LogSource log, QWidget* parent = nullptr);

    CallCounting& counting() { return *counting_; }
    CallTableModel* model() const { return model_; }
    QTableView* table() const { return table_; }

    // Another log is open: its calls are counted from the first message.
    void logReplaced();
    // The log grew, its messages from changed on may read differently.
    void logGrew(veltrace::MessageNumber changed);
    // Asks for other rules with the dialog "Call rules"; rules that are taken are kept for the
    // next run and the calls counted again with them. Fails with the file-create error.
    void editRules();

    // The call chosen in the table, by number from 0.
    std::optional<std::size_t> chosenCall() const;
    // The calls shown, as veltrace-cli calls lists them: TAB-separated, or as CSV to a file
    // (through a temporary file that becomes path once whole; fails with the file-create error).
    std::string shownCallsText() const;
    void saveCsv(const QString& path);
    // The folder the save dialog opens in: the last one saved into, else the log's folder.
    QString saveDialogFolder() const;

    bool restoreRememberedGeometry(const QByteArray& geometry) { return place_.restore(geometry); }
    void resetPlace() { place_.reset(); }

signals:
    // The user chose a call: its first message.
    void messageChosen(std::size_t message);
    // The user asked for the list to show the messages of a call, and for their flow: the query
    // that keeps them (call:N).
    void messagesRequested(const QString& query);
    void flowRequested(const QString& query);
    // Every message was counted after a count in steps: what a query of calls keeps may differ.
    void countFinished();
    // The log could not be read as it was indexed.
    void logUnreadable();

protected:
    void showEvent(QShowEvent* event) override;
    // The file an export goes to, or the empty text when the user cancels.
    virtual QString chooseSaveFileName(const QString& caption, const QString& proposal);

private:
    void countProgressed(bool finished);
    void showSummary();
    void callChosen();
    void exportCsv();
    void copyCalls();
    QString chosenCallQuery() const;

    CallCounting::LogSource log_;
    CallCounting* counting_;
    CallTableModel* model_;
    QLineEdit* filter_;
    QTableView* table_;
    QLabel* summary_;
    QProgressBar* progress_;
    QPushButton* showMessages_;
    QPushButton* showFlow_;
    QElapsedTimer shown_;
    // The call chosen while the rows are listed anew, chosen again once they are.
    std::optional<std::size_t> keptCall_;
    bool choosingByProgram_ = false;
    veltrace::DesignedPlace place_;
    QString saveFolder_;
    // Why the rules kept could not be read, when they could not.
    QString rulesFault_;
};
