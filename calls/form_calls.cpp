/*
 * Builds the Calls window around a CallCounting, which groups the open log's messages into calls,
 * and a CallTableModel, which lists them under a filter field beside a summary line and a progress
 * bar. Counting signals arrive in countProgressed, which limits how often the model is updated and
 * refreshes the progress, summary and buttons. Model resets remember the chosen call and select it
 * again afterwards. Selections made by the user are passed on as the call's first message. Copy
 * and export write the shown rows in the table's order.
 */
#include "calls/form_calls.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include "calls/call_rule_file.h"
#include "calls/call_rules_dialog.h"
#include "calls/call_summary.h"
#include "calls/call_table_model.h"
#include "common/error.h"
#include "common/replacing_file.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/save_folder.h"
#include "log/calls/call_text.h"
#include "log/index/log_index.h"

namespace {

// Below the main window's list on a desktop screen, wide enough for every column of a call.
constexpr QRect kDesignedFrame(40, 140, 1520, 560);
// While a count runs, the table takes in its calls at most this often.
constexpr int kUpdateMilliseconds = 250;

// Rows are written in the order the table shows them, so a copy or export follows the current
// filter and sort.
std::string listing(const CallTableModel& model, const veltrace::CallTable& table,
                    veltrace::CallListing format) {
    std::string text;
    veltrace::appendCallHeading(text, format);
    for (const std::uint32_t call : model.shownCalls()) {
        veltrace::appendCallRow(text, table, call, format);
    }
    return text;
}

}  // namespace

TFormCalls::TFormCalls(CallCounting::LogSource log, QWidget* parent)
    : QMainWindow(parent),
      log_(log),
      counting_(new CallCounting(log, this)),
      place_(this, kDesignedFrame) {
    setObjectName("FormCalls");
    setWindowTitle("Calls");
    // Qt::Window makes the form a separate top-level window even though it has a parent.
    setWindowFlag(Qt::Window);
    resetPlace();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* bar = new QHBoxLayout;
    filter_ = new QLineEdit(central);
    filter_->setObjectName("CallFilter");
    filter_->setPlaceholderText("Keep the calls whose row contains…");
    filter_->setClearButtonEnabled(true);
    bar->addWidget(filter_, 1);
    const auto button = [&](const char* name, const QString& caption, const QString& tip) {
        auto* added = new QPushButton(caption, central);
        added->setObjectName(name);
        added->setToolTip(tip);
        bar->addWidget(added);
        return added;
    };
    showMessages_ =
        button("ShowCallMessages", "Show messages", "Filter the message list to the chosen call");
    showFlow_ = button("ShowCallFlow", "Message flow",
                       "Show the message flow of the chosen call's messages alone");
    QPushButton* copy = button("CopyCalls", "Copy", "Copy the calls shown, TAB-separated");
    QPushButton* save = button("ExportCalls", "Export CSV…", "Save the calls shown as CSV");
    layout->addLayout(bar);

    model_ = new CallTableModel(*counting_, this);
    table_ = new QTableView(central);
    table_->setObjectName("CallTable");
    table_->setModel(model_);
    table_->setSortingEnabled(true);
    // Starting sorted by column 0 ascending sets the model to call order, which lets update append
    // rows during a count.
    table_->sortByColumn(0, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table_, 1);

    auto* bottom = new QHBoxLayout;
    summary_ = new QLabel(central);
    summary_->setObjectName("CallSummary");
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_->setWordWrap(true);
    bottom->addWidget(summary_, 1);
    progress_ = new QProgressBar(central);
    progress_->setObjectName("CallProgress");
    progress_->setRange(0, 1000);
    progress_->setFormat("Counting calls… %p %");
    progress_->hide();
    bottom->addWidget(progress_);
    layout->addLayout(bottom);
    setCentralWidget(central);

    auto* copyKey = new QAction(this);
    copyKey->setShortcut(QKeySequence::Copy);
    // With this context, the copy shortcut acts only while focus is in the table, so copying in
    // the filter field keeps its usual meaning.
    copyKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    table_->addAction(copyKey);
    connect(copyKey, &QAction::triggered, this, &TFormCalls::copyCalls);
    connect(copy, &QPushButton::clicked, this, &TFormCalls::copyCalls);
    connect(save, &QPushButton::clicked, this,
            [this] { veltrace::runGuarded(this, [this] { exportCsv(); }); });
    connect(showMessages_, &QPushButton::clicked, this,
            [this] { emit messagesRequested(chosenCallQuery()); });
    connect(showFlow_, &QPushButton::clicked, this,
            [this] { emit flowRequested(chosenCallQuery()); });
    connect(filter_, &QLineEdit::textChanged, model_, &CallTableModel::setFilterText);

    // The chosen call's number is remembered before a reset; afterwards its new row is selected
    // again, but only if the filter still shows the call.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { keptCall_ = chosenCall(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (const auto row = keptCall_ ? model_->rowOf(*keptCall_) : std::nullopt) {
            // While the program selects the row, choosingByProgram_ stays true, so callChosen does
            // not emit messageChosen; the rollback restores the flag afterwards.
            const QScopedValueRollback byProgram(choosingByProgram_, true);
            table_->selectRow(*row);
        }
        keptCall_.reset();
        showSummary();
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormCalls::callChosen);
    connect(counting_, &CallCounting::progressed, this, [this] { countProgressed(false); });
    connect(counting_, &CallCounting::finished, this, [this] {
        countProgressed(true);
        emit countFinished();
    });
    connect(counting_, &CallCounting::logUnreadable, this, &TFormCalls::logUnreadable);
    // Rules that cannot be read leave the defaults; the dialog tells why when it is opened.
    try {
        counting_->setRules(loadCallRules());
    } catch (const veltrace::Error& fault) {
        // The fault is kept until rules are taken in editRules, and the dialog shows it each time
        // it opens.
        rulesFault_ = QString::fromUtf8(fault.what());
    }
    // Sets the buttons for the empty selection and shows a first summary before any count has
    // reported.
    callChosen();
    showSummary();
}

void TFormCalls::logReplaced() {
    // The count is restarted before the rows are listed anew.
    counting_->start();
    model_->reset();
}

void TFormCalls::logGrew(veltrace::MessageNumber changed) {
    counting_->countGrowth(changed);
    // When countGrowth leaves the count complete, the table, progress and summary are refreshed at
    // once, without waiting for the throttle.
    if (counting_->complete()) {
        countProgressed(true);
    }
}

void TFormCalls::editRules() {
    TCallRulesDialog dialog(counting_->table().rules(), this);
    if (!rulesFault_.isEmpty()) {
        dialog.showFault(rulesFault_ + "; the defaults are used.");
    }
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const veltrace::CallRules rules = dialog.rules();
    // The rules are saved before they are applied. If saving throws, the count keeps its old rules
    // and rulesFault_ is left as it was.
    saveCallRules(rules);
    rulesFault_.clear();
    counting_->setRules(rules);
    model_->reset();
}

void TFormCalls::countProgressed(bool finished) {
    // Progress updates the model at most once every 250 ms, while the finished signal always
    // updates it. The timer is invalid before the first update, so the first progress report
    // always goes through.
    if (!finished && shown_.isValid() && shown_.elapsed() < kUpdateMilliseconds) {
        return;
    }
    shown_.restart();
    model_->update();
    const veltrace::LogIndex* log = log_();
    const std::size_t total = log == nullptr ? 0 : log->messageCount();
    progress_->setVisible(!counting_->complete() && total > 0);
    if (total > 0) {
        // The value is in tenths of a percent to match the range 0 to 1000: 2500 of 10000 messages
        // gives 250, shown as 25 %. Multiplying before dividing keeps the tenths.
        progress_->setValue(static_cast<int>(1000 * counting_->countedMessages() / total));
    }
    showSummary();
    // Rows may have changed under the selection, so the buttons are set again.
    callChosen();
}

void TFormCalls::showSummary() {
    summary_->setText(QString::fromLatin1(veltrace::callSummaryText(
        veltrace::summarizeCalls(counting_->table(), model_->shownCalls()))));
}

std::optional<std::size_t> TFormCalls::chosenCall() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    // Only exactly one selected row inside the model's rows counts as a chosen call; a stale row
    // past the end gives none.
    if (rows.size() != 1 || rows.first().row() >= model_->rowCount()) {
        return std::nullopt;
    }
    return model_->callAt(rows.first().row());
}

QString TFormCalls::chosenCallQuery() const {
    const auto call = chosenCall();
    // The query numbers calls from 1: call 0 gives "call:1", and no chosen call gives the empty
    // text.
    return call ? QString("call:%1").arg(*call + 1) : QString();
}

void TFormCalls::callChosen() {
    const auto call = chosenCall();
    showMessages_->setEnabled(call.has_value());
    showFlow_->setEnabled(call.has_value());
    // Only a change coming from the table's selection model is passed on. Calls from
    // countProgressed or the constructor have another sender, and reselection after a reset is
    // blocked by choosingByProgram_.
    if (call && !choosingByProgram_ && sender() == table_->selectionModel()) {
        emit messageChosen(counting_->table().calls()[*call].first);
    }
}

std::string TFormCalls::shownCallsText() const {
    return listing(*model_, counting_->table(), veltrace::CallListing::Tab);
}

void TFormCalls::copyCalls() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(shownCallsText()));
}

void TFormCalls::saveCsv(const QString& path) {
    veltrace::ReplacingFile file(veltrace::toFilePath(path));
    file.write(listing(*model_, counting_->table(), veltrace::CallListing::Csv));
    file.commit();
}

QString TFormCalls::saveDialogFolder() const {
    const veltrace::LogIndex* log = log_();
    return veltrace::saveStartFolder(
        saveFolder_, log == nullptr ? QString() : veltrace::fromFilePath(log->path()));
}

void TFormCalls::exportCsv() {
    const veltrace::LogIndex* log = log_();
    if (log == nullptr) {
        return;
    }
    // The proposed name is the log's file name after the last slash plus ".calls.csv":
    // "/logs/trace.log" gives "trace.log.calls.csv" in the start folder.
    const QString name = veltrace::fromFilePath(log->path()).section('/', -1);
    const QString path =
        chooseSaveFileName("Export calls", QDir(saveDialogFolder()).filePath(name + ".calls.csv"));
    if (!path.isEmpty()) {
        // The folder is remembered before the save, so the next dialog opens there even if this
        // save throws.
        saveFolder_ = QFileInfo(path).absolutePath();
        saveCsv(path);
    }
}

QString TFormCalls::chooseSaveFileName(const QString& caption, const QString& proposal) {
    return QFileDialog::getSaveFileName(this, caption, proposal, "CSV files (*.csv)");
}

void TFormCalls::showEvent(QShowEvent* event) {
    place_.shown();
    QMainWindow::showEvent(event);
}
