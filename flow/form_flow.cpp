#include "flow/form_flow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>

#include "flow/export_progress.h"
#include "flow/flow_chart_view.h"
#include "flow/flow_export.h"
#include "gui/busy_cursor.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/save_folder.h"
#include "log/index/log_index.h"

namespace {

// Beside the main window's list on a desktop screen, and wholly on it.
constexpr QRect kDesignedFrame(640, 120, 880, 700);

}  // namespace

TFormFlow::TFormFlow(QWidget* parent) : QMainWindow(parent), place_(this, kDesignedFrame) {
    setObjectName("FormFlow");
    setWindowTitle("Message flow");
    setWindowFlag(Qt::Window);
    resetPlace();
    chart_ = new FlowChartView(this);
    setCentralWidget(chart_);
    buildMenu();
    connect(chart_, &FlowChartView::logUnreadable, this, &TFormFlow::logUnreadable);
    connect(chart_, &FlowChartView::rowChosen, this, [this](std::size_t row) {
        if (const veltrace::FlowRowSource* rows = chartRows(); rows != nullptr) {
            shownMessage_ = rows->messageAt(row);
            emit messageChosen(*shownMessage_);
        }
    });
}

TFormFlow::~TFormFlow() = default;

void TFormFlow::buildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFlowFile");
    auto addExport = [this, file](const char* name, const char* caption, const QString& suffix,
                                  const QString& filter, bool picture,
                                  void (TFormFlow::*save)(const QString&)) {
        QAction* action = file->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [=, this] {
            veltrace::runGuarded(this, [=, this] {
                exportWith(QString(caption).remove("..."), suffix, filter, picture, save);
            });
        });
    };
    addExport("mnuSaveSvg", "Save as SVG...", ".svg", "SVG (*.svg)", false, &TFormFlow::saveSvg);
    addExport("mnuSavePng", "Save as PNG...", ".png", "PNG (*.png)", true, &TFormFlow::savePng);
    addExport("mnuSaveText", "Save as text...", ".txt", "Text (*.txt)", false,
              &TFormFlow::saveText);
    file->addSeparator();
    QAction* close = file->addAction("Close");
    close->setObjectName("mnuFlowClose");
    connect(close, &QAction::triggered, this, &QWidget::hide);

    QMenu* options = menuBar()->addMenu("&Options");
    options->setObjectName("mnuFlowOptions");
    mnuTeiLanes = options->addAction("One lane per TEI");
    mnuTeiLanes->setObjectName("mnuTeiLanes");
    mnuHideLayer2 = options->addAction("Hide layer 2 only");
    mnuHideLayer2->setObjectName("mnuHideLayer2");
    for (QAction* option : {mnuTeiLanes, mnuHideLayer2}) {
        option->setCheckable(true);
        connect(option, &QAction::toggled, this,
                [this] { veltrace::runGuarded(this, [this] { rowsChanged(); }); });
    }
}

void TFormFlow::setLog(const veltrace::LogIndex* log) {
    ++rowsGeneration_;
    log_ = log;
    shownMessage_.reset();
    if (listRows_ == nullptr) {
        setRows(log, nullptr);
    }
    allMessages_.setLog(log);
}

void TFormFlow::setLayer3Reader(Layer3Reader reader) {
    layer3Reader_ = std::move(reader);
}

void TFormFlow::setRows(const veltrace::LogIndex* log, veltrace::FlowRowSource* rows) {
    ++rowsGeneration_;
    log_ = log;
    listRows_ = rows != nullptr ? rows : &allMessages_;
    // The source may outlive this window, or go before it.
    listRows_->setChangedHandler([window = QPointer<TFormFlow>(this)] {
        if (window) {
            veltrace::runGuarded(window, [window] { window->rowsChanged(); });
        }
    });
    rowsChanged();
}

const veltrace::FlowRowSource* TFormFlow::chartRows() const {
    if (listRows_ == nullptr) {
        return nullptr;
    }
    return mnuHideLayer2->isChecked() ? &layer3Rows_ : listRows_;
}

void TFormFlow::rowsChanged() {
    // The chart lets go of the rows at once and is rebuilt once the change is over, so that a
    // new log and its new rows rebuild it once; a hidden chart is rebuilt when it is shown.
    stale_ = true;
    ++chartGeneration_;
    chart_->setChart(nullptr, nullptr, nullptr);
    if (isVisible()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                veltrace::runGuarded(this, [this] {
                    if (stale_ && isVisible()) {
                        rebuild();
                    }
                });
            },
            Qt::QueuedConnection);
    }
}

void TFormFlow::rebuild() {
    if (readingLayer3_) {
        // Asked again while the rows are read: built once that read ends.
        return;
    }
    stale_ = false;
    lanes_ = veltrace::LaneSet(mnuTeiLanes->isChecked());
    if (log_ == nullptr || listRows_ == nullptr) {
        chart_->setChart(nullptr, nullptr, nullptr);
        return;
    }
    try {
        if (mnuHideLayer2->isChecked() && !readLayer3Rows()) {
            return;
        }
        chart_->setChart(log_, chartRows(), &lanes_);
    } catch (const veltrace::FileChanged&) {
        // The log changed since it was read: the chart waits for it to be read anew.
        chart_->setChart(nullptr, nullptr, nullptr);
        emit logUnreadable();
        return;
    }
    if (shownMessage_) {
        showMessage(*shownMessage_);
    }
}

bool TFormFlow::readLayer3Rows() {
    if (!layer3Reader_) {
        veltrace::BusyCursor busy;
        layer3Rows_.setMessages(veltrace::layer3Messages(*log_, *listRows_));
        return true;
    }
    const unsigned generation = chartGeneration_;
    readingLayer3_ = true;
    Layer3Read read = layer3Reader_(*listRows_);
    readingLayer3_ = false;
    if (chartGeneration_ != generation) {
        // The rows or the options changed while the rows were read (the log grew, say): the
        // chart is built again on the new ones.
        rowsChanged();
        return false;
    }
    switch (read.outcome) {
        case Layer3Read::Outcome::Read:
            layer3Rows_.setMessages(std::move(read.messages));
            return true;
        case Layer3Read::Outcome::Cancelled:
            // The chart goes on showing every row.
            mnuHideLayer2->setChecked(false);
            return false;
        case Layer3Read::Outcome::LogChanged:
            // The log is read anew, and its new rows rebuild the chart.
            chart_->setChart(nullptr, nullptr, nullptr);
            return false;
    }
    return false;
}

void TFormFlow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    place_.shown();
    if (stale_) {
        rebuild();
    }
}

void TFormFlow::showMessage(std::size_t message) {
    shownMessage_ = message;
    const veltrace::FlowRowSource* rows = chartRows();
    if (stale_ || rows == nullptr) {
        return;
    }
    const std::optional<std::size_t> row = rows->rowOfMessage(message);
    // A message the chart does not show: the chart goes to the nearest one and marks none.
    chart_->setCurrentRow(row);
    if (row && rows->messageAt(*row) != message) {
        chart_->setCurrentRow(std::nullopt);
    }
}

TFormFlow::ExportScope TFormFlow::exportScope(bool picture) const {
    ExportScope scope;
    const veltrace::FlowRowSource* rows = chartRows();
    const std::size_t count = rows == nullptr ? 0 : rows->rowCount();
    const bool filtered = log_ != nullptr && listRows_->rowCount() != log_->messageCount();
    scope.last = count;
    if (count <= kExportPage || (filtered && !picture)) {
        scope.description = QString("all %1 messages shown").arg(count);
        return scope;
    }
    const std::size_t around = chart_->currentRow().value_or(chart_->firstVisibleRow());
    scope.first =
        std::min(around > kExportPage / 2 ? around - kExportPage / 2 : 0, count - kExportPage);
    scope.last = scope.first + kExportPage;
    scope.description = QString("the %1 messages around the selected one, rows %2 to %3 of %4")
                            .arg(kExportPage)
                            .arg(scope.first + 1)
                            .arg(scope.last)
                            .arg(count);
    return scope;
}

void TFormFlow::exportWith(const QString& caption, const QString& suffix, const QString& filter,
                           bool picture, void (TFormFlow::*save)(const QString&)) {
    if (stale_ || log_ == nullptr) {
        return;
    }
    const QString proposal =
        QDir(saveDialogFolder())
            .filePath(veltrace::fromFilePath(log_->path()).section('/', -1) + "_flow" + suffix);
    const QString path =
        chooseSaveFileName(caption + " - " + exportScope(picture).description, proposal, filter);
    if (!path.isEmpty()) {
        saveFolder_ = QFileInfo(path).absolutePath();
        (this->*save)(path);
    }
}

QString TFormFlow::saveDialogFolder() const {
    return veltrace::saveStartFolder(
        saveFolder_, log_ == nullptr ? QString() : veltrace::fromFilePath(log_->path()));
}

QString TFormFlow::chooseSaveFileName(const QString& caption, const QString& proposal,
                                      const QString& filter) {
    return QFileDialog::getSaveFileName(this, caption, proposal, filter);
}

void TFormFlow::saveScope(const QString& path, bool picture, SaveFunction save) {
    if (stale_ || log_ == nullptr) {
        return;
    }
    veltrace::BusyCursor busy;
    const ExportScope scope = exportScope(picture);
    // The export keeps the message numbers it writes, so that the list's filter may change
    // while it runs; a log replaced meanwhile stops it before its rows are read again.
    const veltrace::FlowRowSource& rows = *chartRows();
    std::vector<std::size_t> messages;
    messages.reserve(scope.last - scope.first);
    for (std::size_t row = scope.first; row < scope.last; ++row) {
        messages.push_back(rows.messageAt(row));
    }
    const veltrace::MessageSubsetSource kept(std::move(messages));
    const veltrace::FlowStretch stretch{*log_, kept, 0, kept.rowCount()};

    QPointer<TFormFlow> window(this);
    const unsigned generation = rowsGeneration_;
    const unsigned chartGeneration = chartGeneration_;
    // The chart may be rebuilt while the export runs: it draws with lanes of its own.
    veltrace::LaneSet lanes = lanes_;
    ExportProgress progress(this, QString("Saving %1 ...").arg(QFileInfo(path).fileName()));
    // Two passes: the lanes the rows need, then the document.
    auto pass = [&](std::size_t first) {
        return [&, first](std::size_t done, std::size_t total) {
            return progress.report(first + done, 2 * total) && window &&
                   window->rowsGeneration_ == generation;
        };
    };
    try {
        veltrace::learnFlowLanes(stretch, lanes, pass(0));
        save(path, stretch, lanes, pass(kept.rowCount()));
    } catch (const veltrace::FlowWorkStopped&) {
        if (!progress.cancelled()) {
            throw veltrace::Error("The log changed while the chart was saved; nothing was saved");
        }
        return;
    }
    // The chart shows these rows with the lanes the export drew them in.
    if (window && chartGeneration_ == chartGeneration) {
        lanes_ = std::move(lanes);
        chart_->lanesChanged();
    }
}

void TFormFlow::saveSvg(const QString& path) {
    saveScope(path, false, &veltrace::saveFlowSvg);
}

void TFormFlow::savePng(const QString& path) {
    saveScope(path, true, &veltrace::saveFlowPng);
}

void TFormFlow::saveText(const QString& path) {
    saveScope(path, false, &veltrace::saveFlowText);
}
