/*
 * Counts the messages of the filtered list through a StatisticsCounting and shows the result three
 * ways: a summary line, a tree of counts (protocol layers with their messages, then From and TEI
 * values) and a chart of time slices stacked by a chosen field. setSource must come first: it
 * makes the counting, points the chart at its counter and listens to the filter's changed and
 * grown signals. Each progress signal repaints the chart and the status bar, and refills the tree
 * when the count is complete or enough time has passed. A hidden window cancels an unfinished
 * count and marks itself stale, so it counts again once shown. The File menu saves the counts as
 * CSV and the chart as PNG or SVG through QSaveFile.
 */
#include "statistics/form_statistics.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgGenerator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/text_ops.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "gui/save_folder.h"
#include "log/index/log_index.h"
#include "log/statistics/statistics_text.h"
#include "statistics/query_term.h"
#include "statistics/statistics_chart.h"

namespace {

// Beside the main window's list on a desktop screen, and wholly on it.
constexpr QRect kDesignedFrame(600, 80, 820, 720);
// The finest slices the counter cuts: the chart joins them into bars that fit its width.
constexpr std::uint64_t kSlicesCounted = 2000;
// More slices than this come from a log whose days the first and last time did not tell: the
// count starts again with wider slices.
constexpr std::size_t kMostSlices = 16 * kSlicesCounted;
constexpr std::uint64_t kDayMilliseconds = 24 * 60 * 60 * 1000;
// While counting, the tree is rebuilt only when the count completes or this long has passed since
// its last fill.
constexpr int kTreeFillMilliseconds = 400;
// The role under which the value column keeps the filter term that a click on the count applies.
constexpr int kQueryTermRole = Qt::UserRole;

enum Column { ValueColumn, CountColumn, ShareColumn };

struct StackChoice {
    const char* caption;
    veltrace::RowField field;
};
// The combo box lists these captions in this order, so its current index picks the field in
// countAgain.
constexpr StackChoice kStackChoices[] = {{"From", veltrace::RowField::From},
                                         {"TEI", veltrace::RowField::Tei},
                                         {"3.Message", veltrace::RowField::Message3}};

// Days are split off first, so the hour field stays within 00 to 23. Example: 90061001 ms leaves a
// rest of 3661001 after one day, which gives "1 d 01:01:01.001".
QString durationText(std::uint64_t milliseconds) {
    const std::uint64_t days = milliseconds / kDayMilliseconds;
    const std::uint64_t rest = milliseconds % kDayMilliseconds;
    const QString clock = QString("%1:%2:%3.%4")
                              .arg(rest / 3600000, 2, 10, QChar('0'))
                              .arg(rest / 60000 % 60, 2, 10, QChar('0'))
                              .arg(rest / 1000 % 60, 2, 10, QChar('0'))
                              .arg(rest % 1000, 3, 10, QChar('0'));
    return days > 0 ? QString("%1 d %2").arg(days).arg(clock) : clock;
}

QString shareText(std::uint64_t count, std::uint64_t total) {
    // A zero total gives "0.0 %" instead of dividing by zero; 1 of 3 gives "33.3 %".
    return QString("%1 %").arg(
        total == 0 ? 0.0 : 100.0 * static_cast<double>(count) / static_cast<double>(total), 0, 'f',
        1);
}

// The smallest round slice width that cuts milliseconds into at most kSlicesCounted slices.
std::uint64_t sliceWidthFor(std::uint64_t milliseconds) {
    std::size_t step = 0;
    // Steps through the round widths from the first and stops at the first that cuts the span into
    // fewer than kSlicesCounted slices, or at the last width. A span of 0 takes the first width.
    while (step + 1 < StatisticsChart::kRoundWidths &&
           milliseconds / StatisticsChart::roundSliceWidth(step) >= kSlicesCounted) {
        ++step;
    }
    return StatisticsChart::roundSliceWidth(step);
}

// The message's place on the log's time line, if it has a time.
std::optional<std::int64_t> placeOfMessage(const veltrace::LogIndex& log, std::size_t message) {
    const veltrace::MessageNumber number(message);
    const std::uint32_t ofDay = veltrace::summaryTimeOfDay(log.summaryLine(number));
    // A summary line without a time has no place, and the caller then leaves the span unknown.
    if (ofDay == veltrace::kNoTime) {
        return std::nullopt;
    }
    return veltrace::timeLinePlace(log.dayOf(number), ofDay);
}

void writeTarget(const QString& path, const std::function<bool(QIODevice&)>& write) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit; a failed open, a false write callback or a
    // failed commit leaves the old file untouched and throws an error naming the path.
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) {
        throw veltrace::Error(veltrace::fileCreateErrorText(veltrace::toFilePath(path)));
    }
}

}  // namespace

TFormStatistics::TFormStatistics(QWidget* parent)
    : QMainWindow(parent), place_(this, kDesignedFrame) {
    setObjectName("FormStatistics");
    setWindowTitle("Statistics");
    setWindowFlag(Qt::Window);
    resetPlace();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    summary_ = new QLabel(central);
    summary_->setObjectName("StatisticsSummary");
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);

    auto* splitter = new QSplitter(Qt::Vertical, central);
    tree_ = new QTreeWidget(splitter);
    tree_->setObjectName("StatisticsTree");
    tree_->setHeaderLabels({"Value", "Messages", "Share"});
    // Spare width goes to the value column; fillTree sizes the count and share columns to their
    // contents.
    tree_->header()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    tree_->header()->setStretchLastSection(false);
    tree_->setToolTip("Click a count to filter the list by it");

    auto* chartArea = new QWidget(splitter);
    auto* chartLayout = new QVBoxLayout(chartArea);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QHBoxLayout;
    auto* stackLabel = new QLabel("Bars stacked by", chartArea);
    stackBy_ = new QComboBox(chartArea);
    stackBy_->setObjectName("StackBy");
    for (const StackChoice& stack : kStackChoices) {
        stackBy_->addItem(stack.caption);
    }
    stackLabel->setBuddy(stackBy_);
    choice->addWidget(stackLabel);
    choice->addWidget(stackBy_);
    choice->addStretch();
    chartLayout->addLayout(choice);
    chart_ = new StatisticsChart(chartArea);
    chart_->setToolTip("Click a bar to go to its first message");
    chartLayout->addWidget(chart_, 1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    progressText_ = new QLabel(this);
    progressText_->setObjectName("StatisticsProgressText");
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("StatisticsProgress");
    // Steps of a tenth of a percent, matching the per mille value that showProgress sets.
    progressBar_->setRange(0, 1000);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("StatisticsCancel");
    statusBar()->addWidget(progressText_, 1);
    statusBar()->addPermanentWidget(progressBar_);
    statusBar()->addPermanentWidget(cancel_);

    buildMenu();
    // A new stacking field needs new slicing, so the whole count starts again.
    connect(stackBy_, &QComboBox::currentIndexChanged, this,
            [this] { veltrace::runGuarded(this, [this] { countAgain(); }); });
    // Cancelling keeps the counts made so far; showProgress then reports how many messages they
    // cover.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (counting_ != nullptr) {
            counting_->cancel();
            showProgress();
        }
    });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        const QString term = item->data(ValueColumn, kQueryTermRole).toString();
        // Only the count column filters, and only items that carry a term: group rows and the "(no
        // protocol)" and "(no message)" items have none.
        if (column == CountColumn && !term.isEmpty()) {
            emit filterRequested(term);
        }
    });
    connect(chart_, &StatisticsChart::barChosen, this, [this](std::uint64_t counted) {
        // The bar's counted number is mapped back to a message; nothing is chosen when it maps to
        // none.
        if (const auto message = counting_->messageOfCounted(counted)) {
            emit messageChosen(*message);
        }
    });
}

void TFormStatistics::buildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuStatisticsFile");
    // Each export action uses its caption without "..." as the dialog title, proposes the log's
    // file name plus suffix and hands the chosen path to the member function save.
    auto addExport = [this, file](const char* name, const char* caption, const QString& suffix,
                                  const QString& filter,
                                  void (TFormStatistics::*save)(const QString&)) {
        QAction* action = file->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [=, this] {
            veltrace::runGuarded(this, [=, this] {
                exportWith(QString(caption).remove("..."), suffix, filter, save);
            });
        });
    };
    addExport("mnuSaveCountsCsv", "Save counts as CSV...", "_stats.csv", "CSV (*.csv)",
              &TFormStatistics::saveCsv);
    addExport("mnuSaveChartPng", "Save chart as PNG...", "_chart.png", "PNG (*.png)",
              &TFormStatistics::savePng);
    addExport("mnuSaveChartSvg", "Save chart as SVG...", "_chart.svg", "SVG (*.svg)",
              &TFormStatistics::saveSvg);
    file->addSeparator();
    QAction* close = file->addAction("Close");
    close->setObjectName("mnuStatisticsClose");
    // Close only hides the window: the counts stay, and hideEvent cancels a count that is not
    // finished.
    connect(close, &QAction::triggered, this, &QWidget::hide);
}

void TFormStatistics::setSource(StatisticsCounting::LogSource log, const MessageFilter* rows) {
    log_ = log;
    rows_ = rows;
    // The old counting is deleted before the new one is made, and the chart is pointed at the new
    // counter before any progress can arrive.
    delete counting_;
    counting_ = new StatisticsCounting(std::move(log), rows, this);
    chart_->setCounter(&counting_->counter());
    connect(rows, &MessageFilter::changed, this, &TFormStatistics::rowsChanged);
    connect(rows, &MessageFilter::grown, this, &TFormStatistics::rowsGrew);
    connect(counting_, &StatisticsCounting::progressed, this, [this] {
        veltrace::runGuarded(this, [this] {
            // Too many slices mean the span was guessed too short; countAgain asks slicingFor
            // again, which widens the slices from this count's slice count.
            if (counting_->counter().slices().size() > kMostSlices) {
                countAgain();
                return;
            }
            chart_->countsChanged();
            if (counting_->complete() || treeFilled_.elapsed() >= kTreeFillMilliseconds) {
                fillTree();
            }
            showProgress();
        });
    });
    // The flag lets showProgress explain why counting stopped until the log is read again.
    connect(counting_, &StatisticsCounting::logUnreadable, this, [this] {
        unreadable_ = true;
        showProgress();
        emit logUnreadable();
    });
    // Starts the first count now if visible, otherwise marks the window stale for showEvent.
    rowsChanged();
}

void TFormStatistics::rowsChanged() {
    // A hidden window counts once it is shown.
    stale_ = true;
    // stale_ is set first in both branches; countAgain clears it at once when the window is
    // visible.
    if (isVisible()) {
        countAgain();
    } else if (counting_ != nullptr) {
        counting_->cancel();
    }
}

void TFormStatistics::rowsGrew() {
    // New rows can be added to the count only when the counts are current and shown; otherwise the
    // whole count is made again.
    if (stale_ || !isVisible()) {
        rowsChanged();
        return;
    }
    unreadable_ = false;
    counting_->countGrowth();
    showProgress();
}

veltrace::ChartSlicing TFormStatistics::slicingFor(veltrace::RowField stackBy) const {
    // The slices are as fine as the first and last time allow; a log of more days than these
    // tell is counted again with wider ones.
    std::uint64_t span = 0;
    const veltrace::LogIndex* log = log_();
    // First and last row are the log's first and last messages only when the filter covers as many
    // messages as the log; otherwise the span stays 0 unless the slices overflowed.
    if (log != nullptr && rows_->count() > 0 && rows_->messageCount() == log->messageCount()) {
        try {
            const auto first = placeOfMessage(*log, rows_->messageAt(0));
            const auto last = placeOfMessage(*log, rows_->messageAt(rows_->count() - 1));
            // A last time not after the first leaves the span at 0, which gives the finest width.
            if (first && last && *last > *first) {
                span = static_cast<std::uint64_t>(*last - *first);
            }
        } catch (const veltrace::FileChanged&) {
            // The count that follows finds the change.
        }
    }
    // After an overflow the span is at least the old width times the old slice count: 40000 slices
    // of 1000 ms give 40000000 ms, so the next width must cut fewer than 2000 slices.
    if (const auto& slices = counting_->counter().slices(); slices.size() > kMostSlices) {
        span = std::max(span, counting_->counter().slicing().sliceMilliseconds * slices.size());
    }
    return {sliceWidthFor(span), stackBy};
}

void TFormStatistics::countAgain() {
    if (counting_ == nullptr) {
        return;
    }
    stale_ = false;
    unreadable_ = false;
    // slicingFor is evaluated before start, so it still sees the slices of the count that is being
    // replaced.
    counting_->start(slicingFor(kStackChoices[stackBy_->currentIndex()].field));
    chart_->setCounter(&counting_->counter());
    treeFilled_.start();
    // The tree is filled at once so that it shows the new count from its start.
    fillTree();
    showProgress();
}

void TFormStatistics::showProgress() {
    const std::size_t total = counting_->totalRows();
    const std::size_t counted = counting_->countedRows();
    const veltrace::StatisticsCounter& counter = counting_->counter();
    const bool running = counting_->running();
    progressBar_->setVisible(running);
    cancel_->setVisible(running);
    // Per mille of counted rows; with no rows the bar stays at 0.
    progressBar_->setValue(total == 0 ? 0 : static_cast<int>(1000.0 * counted / total));
    // Running shows the progress, a complete count clears the text, an unreadable log explains the
    // stop, and anything else is a cancelled count.
    if (running) {
        progressText_->setText(QString("Counting %1 of %2 messages ...").arg(counted).arg(total));
    } else if (counting_->complete()) {
        progressText_->setText(QString());
    } else if (unreadable_) {
        progressText_->setText("The log changed on disk; it is counted once it is read again");
    } else {
        progressText_->setText(QString("Cancelled: the counts are of the first %1 of %2 messages")
                                   .arg(counted)
                                   .arg(total));
    }
    QString text = QString("%1 messages").arg(counter.messages());
    // Span and rate are added only when the counter can tell them.
    if (const auto span = counter.span()) {
        text += QString("   first %1   last %2   span %3")
                    .arg(veltrace::fromLatin1(span->first), veltrace::fromLatin1(span->last),
                         durationText(span->milliseconds));
    }
    if (const auto rate = counter.messagesPerSecond()) {
        text += QString("   %1 messages per second").arg(*rate, 0, 'f', 2);
    }
    summary_->setText(text);
}

void TFormStatistics::fillTree() {
    treeFilled_.start();
    // The protocols the user opened stay open as the counts fill in.
    QSet<QString> open;
    // Each open protocol is remembered as its group caption, LF and its own caption; the items
    // rebuilt below reopen by the same key.
    for (int k = 0; k < tree_->topLevelItemCount(); ++k) {
        QTreeWidgetItem* group = tree_->topLevelItem(k);
        for (int c = 0; c < group->childCount(); ++c) {
            if (group->child(c)->isExpanded()) {
                open << group->text(ValueColumn) + '\n' + group->child(c)->text(ValueColumn);
            }
        }
    }
    tree_->clear();
    const veltrace::StatisticsCounter& counter = counting_->counter();
    const std::uint64_t total = counter.messages();
    auto addItem = [total](QTreeWidgetItem* parent, const QString& value, std::uint64_t count,
                           const std::string& term) {
        auto* item =
            new QTreeWidgetItem(parent, {value, QString::number(count), shareText(count, total)});
        item->setTextAlignment(CountColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(ShareColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (!term.empty()) {
            item->setData(ValueColumn, kQueryTermRole, veltrace::fromLatin1(term));
            item->setToolTip(CountColumn, "Filter: " + veltrace::fromLatin1(term));
        }
        return item;
    };
    auto addGroup = [this, total](const QString& caption, std::uint64_t count) {
        auto* group =
            new QTreeWidgetItem(tree_, {caption, QString::number(count), shareText(count, total)});
        group->setTextAlignment(CountColumn, Qt::AlignRight | Qt::AlignVCenter);
        group->setTextAlignment(ShareColumn, Qt::AlignRight | Qt::AlignVCenter);
        // Groups always open; only protocol items keep the user's choice.
        group->setExpanded(true);
        return group;
    };
    // Largest first; ties by value.
    auto sorted = [](const auto& map) {
        std::vector<std::pair<std::string_view, std::uint64_t>> entries;
        for (const auto& [value, counts] : map) {
            if constexpr (std::is_integral_v<std::decay_t<decltype(counts)>>) {
                entries.emplace_back(value, counts);
            } else {
                entries.emplace_back(value, counts.count);
            }
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        return entries;
    };

    using veltrace::ProtocolHierarchy;
    for (int layer = ProtocolHierarchy::kFirstLayer; layer <= ProtocolHierarchy::kLastLayer;
         ++layer) {
        const ProtocolHierarchy::Protocols& protocols = counting_->hierarchy().layer(layer);
        if (protocols.empty()) {
            continue;
        }
        // A layer's group count is the sum of its protocols' counts.
        std::uint64_t withLayer = 0;
        for (const auto& [name, counts] : protocols) {
            withLayer += counts.count;
        }
        QTreeWidgetItem* group = addGroup(QString("Layer %1").arg(layer), withLayer);
        const veltrace::RowField protocolField = ProtocolHierarchy::protocolField(layer);
        const veltrace::RowField messageField = ProtocolHierarchy::messageField(layer);
        for (const auto& [protocol, count] : sorted(protocols)) {
            // An empty protocol has no term of its own, so its messages filter by the message term
            // alone.
            const std::string protocolTerm =
                protocol.empty() ? std::string() : veltrace::fieldTerm(protocolField, protocol);
            QTreeWidgetItem* item = addItem(
                group, protocol.empty() ? QString("(no protocol)") : veltrace::fromLatin1(protocol),
                count, protocolTerm);
            item->setExpanded(
                open.contains(group->text(ValueColumn) + '\n' + item->text(ValueColumn)));
            for (const auto& [message, messages] :
                 sorted(protocols.find(protocol)->second.messages)) {
                std::string term;
                if (!message.empty()) {
                    term = veltrace::fieldTerm(messageField, message);
                    if (!protocolTerm.empty()) {
                        // A message term joins the protocol term and the message term with a
                        // space, so the filter matches both.
                        term = protocolTerm + ' ' + term;
                    }
                }
                addItem(item,
                        message.empty() ? QString("(no message)") : veltrace::fromLatin1(message),
                        messages, term);
            }
        }
    }
    // The From and TEI groups follow the protocol layers, each listing the counter's values for
    // that field.
    for (const auto& [caption, field] :
         {std::pair{"From", veltrace::RowField::From}, std::pair{"TEI", veltrace::RowField::Tei}}) {
        const std::vector<veltrace::FieldValueCount> counts = counter.counts(field);
        std::uint64_t withValue = 0;
        for (const veltrace::FieldValueCount& count : counts) {
            withValue += count.count;
        }
        QTreeWidgetItem* group = addGroup(caption, withValue);
        for (const veltrace::FieldValueCount& count : counts) {
            addItem(group, veltrace::fromLatin1(count.value), count.count,
                    veltrace::fieldTerm(field, count.value));
        }
    }
    tree_->resizeColumnToContents(CountColumn);
    tree_->resizeColumnToContents(ShareColumn);
}

void TFormStatistics::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    place_.shown();
    // A window whose counts are current is only shown again, not counted again.
    if (stale_) {
        veltrace::runGuarded(this, [this] { countAgain(); });
    }
}

void TFormStatistics::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // A hidden window does not count; a count not finished starts anew when it is shown.
    if (counting_ != nullptr && !counting_->complete()) {
        counting_->cancel();
        stale_ = true;
    }
}

void TFormStatistics::saveCsv(const QString& path) {
    const std::string text = veltrace::statisticsText(counting_->counter(), true);
    writeTarget(path, [&text](QIODevice& file) {
        // A short write returns false, and writeTarget then throws.
        return file.write(text.data(), static_cast<qint64>(text.size())) ==
               static_cast<qint64>(text.size());
    });
}

void TFormStatistics::savePng(const QString& path) {
    QImage image(kPictureSize, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        chart_->paintChart(painter, kPictureSize);
    }
    writeTarget(path, [&image](QIODevice& file) { return image.save(&file, "PNG"); });
}

void TFormStatistics::saveSvg(const QString& path) {
    writeTarget(path, [this](QIODevice& file) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(kPictureSize);
        svg.setViewBox(QRect(QPoint(0, 0), kPictureSize));
        svg.setTitle("Messages over time");
        QPainter painter;
        // A painter that cannot start on the generator returns false, so writeTarget reports the
        // file.
        if (!painter.begin(&svg)) {
            return false;
        }
        chart_->paintChart(painter, kPictureSize);
        return painter.end();
    });
}

QString TFormStatistics::saveDialogFolder() const {
    // log_ may be empty, so it is called only after it is tested.
    const veltrace::LogIndex* log = log_ ? log_() : nullptr;
    return veltrace::saveStartFolder(
        saveFolder_, log == nullptr ? QString() : veltrace::fromFilePath(log->path()));
}

void TFormStatistics::exportWith(const QString& caption, const QString& suffix,
                                 const QString& filter,
                                 void (TFormStatistics::*save)(const QString&)) {
    const veltrace::LogIndex* log = log_ ? log_() : nullptr;
    if (log == nullptr || counting_ == nullptr) {
        return;
    }
    // The proposed file name is the log's own file name plus the suffix, in the folder that
    // saveDialogFolder picks.
    const QString name = veltrace::fromFilePath(log->path()).section('/', -1);
    const QString path =
        chooseSaveFileName(caption, QDir(saveDialogFolder()).filePath(name + suffix), filter);
    if (!path.isEmpty()) {
        // The chosen folder is remembered, so the next save dialog starts there.
        saveFolder_ = QFileInfo(path).absolutePath();
        (this->*save)(path);
    }
}

QString TFormStatistics::chooseSaveFileName(const QString& caption, const QString& proposal,
                                            const QString& filter) {
    return QFileDialog::getSaveFileName(this, caption, proposal, filter);
}
