// Marks and the time reference: their commands, and what they show in the list, the overview,
// the status bar and the filter.
#include <QAction>
#include <QLabel>
#include <QListView>
#include <QSettings>
#include <QStatusBar>
#include <memory>

#include "app/colour_rules_controller.h"
#include "app/column_heading.h"
#include "app/export_controller.h"
#include "app/filter_controller.h"
#include "app/find_controller.h"
#include "app/main_window.h"
#include "app/mark_controller.h"
#include "app/message_list_model.h"
#include "app/message_list_view.h"
#include "app/time_reference.h"
#include "calls/form_calls.h"
#include "flow/flow_chart_view.h"
#include "flow/form_flow.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/row/summary_row.h"
#include "log/row/time_key.h"
#include "overview/overview_strip.h"

namespace {

// Settings key for the checked state of Show time delta; showTimeDelta writes it on each toggle
// and createMarks reads it back once the commands exist.
constexpr const char* kTimeDeltaSetting = "FormLog/timeDeltaShown";

}  // namespace

// Uses listModel_, FormFlow, StatusBar, find_, filter_, colourRules_, exports_ and messageFilter_,
// so these must be made before it runs. Each link is a callback that asks marks_ or timeReference_
// at the moment it is called, so later changes show as soon as the user of the callback redraws.
void TFormLog::createMarks() {
    LogWork& work = *this;
    marks_ = std::make_unique<MarkController>(*this, work);
    timeReference_ = std::make_unique<TimeReference>(*this, work);
    listModel_->setMarked([this](std::size_t message) { return marks_->isMarked(message); });
    // Only the one message equal to the reference is flagged; with no reference the optional
    // compares unequal to every message.
    listModel_->setReference(
        [this](std::size_t message) { return timeReference_->message() == message; });
    FormFlow->chart()->setMarked([this](std::size_t message) { return marks_->isMarked(message); });

    // Goes first among the permanent status bar widgets, so the delta stays in place while
    // temporary messages come and go.
    timeDelta_ = new QLabel(this);
    timeDelta_->setObjectName("TimeDelta");
    StatusBar->insertPermanentWidget(0, timeDelta_);

    // Find and the filter get the same terms, so the marked term selects the same messages in
    // both.
    find_->setQueryTerms([this] { return queryTerms(); });
    filter_->setQueryTerms([this] { return queryTerms(); });
    colourRules_->setMarked(
        [this](veltrace::MessageNumber message) { return marks_->isMarked(message.value); });
    // A change of marks goes through runGuarded so that any error it raises is reported rather
    // than lost.
    connect(marks_.get(), &MarkController::changed, this,
            [this] { veltrace::runGuarded(this, [this] { marksChanged(); }); });
    // An empty status text clears the bar instead of showing a blank message.
    connect(marks_.get(), &MarkController::status, StatusBar, [this](const QString& text) {
        if (text.isEmpty()) {
            StatusBar->clearMessage();
        } else {
            StatusBar->showMessage(text);
        }
    });
    // A new reference changes the mark column, the status text and the column heading, but not
    // what the filter keeps.
    connect(timeReference_.get(), &TimeReference::changed, this, [this] {
        showMarks();
        updateTimeDelta();
        updateColumnHeading();
    });
    // The export asks for its column each time, so a hidden delta adds no column.
    exports_->setExtraColumn([this] { return timeDeltaExportColumn(); });
    // Which message was shown before the selected one is the filter's choice.
    connect(messageFilter_, &MessageFilter::changed, this, &TFormLog::updateTimeDelta);

    // ClearMarks starts disabled; showMarks enables it once any mark exists. ShowTimeDelta is a
    // checkable entry driven by toggled rather than handler.
    const Command commands[] = {
        {.name = "MarkMessage",
         .category = "Edit",
         .caption = "Mark message",
         .hint = "Mark|Mark or unmark the selected message",
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_M),
         .handler = [this] { marks_->toggleSelected(); },
         .menu = {"Edit1", "MarkItem", "Mar&k message", "N4"}},
        {.name = "NextMark",
         .category = "Edit",
         .caption = "Next mark",
         .hint = "Next mark|Go to the next marked message",
         .shortcut = QKeySequence(Qt::Key_F2),
         .handler = [this] { marks_->goToMark(true); },
         .menu = {"Edit1", "NextMarkItem", "&Next mark"}},
        {.name = "PreviousMark",
         .category = "Edit",
         .caption = "Previous mark",
         .hint = "Previous mark|Go to the previous marked message",
         .shortcut = QKeySequence(Qt::SHIFT | Qt::Key_F2),
         .handler = [this] { marks_->goToMark(false); },
         .menu = {"Edit1", "PreviousMarkItem", "Pre&vious mark"}},
        {.name = "ClearMarks",
         .category = "Edit",
         .caption = "Clear marks",
         .hint = "Clear marks|Take the marks off every message",
         .enabled = false,
         .handler = [this] { marks_->clear(); },
         .menu = {"Edit1", "ClearMarksItem", "C&lear marks"}},
        {.name = "SetTimeReference",
         .category = "Edit",
         .caption = "Set time reference",
         .hint = "Set time reference|Measure times from the selected message",
         .shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T),
         .handler = [this] { timeReference_->toggleSelected(); },
         .menu = {"Edit1", "TimeReferenceItem", "&Set time reference", "N5"}},
        {.name = "ShowTimeDelta",
         .category = "Options",
         .caption = "Show time &delta",
         .hint = "Show time delta|Show the time since the previous message or the reference",
         .checked = false,
         .toggled = [this](bool on) { showTimeDelta(on); },
         .menu = {"mnuOptions"}},
    };
    for (const Command& command : commands) {
        commands_.add(command);
    }
    // Done after the commands are added, so the toggled handler exists to apply a saved true
    // state.
    commands_.action("ShowTimeDelta")->setChecked(QSettings().value(kTimeDeltaSetting).toBool());
}

// Three parts: the name of the marked term, a test of whether a message is marked, and a test of
// call terms handed to the calls window's counting.
QueryTerms TFormLog::queryTerms() const {
    return {{veltrace::kMarkedTerm},
            {[this](veltrace::MessageNumber message) { return marks_->isMarked(message.value); }},
            [this](const veltrace::QueryNode& term, veltrace::MessageNumber message,
                   std::string_view bytes) {
                return FormCalls->counting().holds(term, message, bytes);
            }};
}

// The reference and the marks drop what they knew of the old log before showMarks redraws.
void TFormLog::marksLogReplaced() {
    timeReference_->logReplaced();
    marks_->logReplaced();
    showMarks();
}

void TFormLog::showMarks() {
    commands_.action("ClearMarks")->setEnabled(!marks_->marks().empty());
    // The mark column stays while there is either any mark or a reference, since both are drawn in
    // it.
    static_cast<MessageListView*>(ListBox1)->showMarkColumn(!marks_->marks().empty() ||
                                                            timeReference_->message());
    // The column changes the list's left edge, so the heading is aligned again.
    alignHeading();
    listModel_->rowsRestyled();
    FormFlow->chart()->marksChanged();
    updateOverviewMarks();
}

// Beyond redrawing, the filter and colour rules must be told, as their marked term now holds for
// other messages.
void TFormLog::marksChanged() {
    showMarks();
    // A filter and colour rules that ask for marks keep and colour other messages now.
    filter_->queryTermsChanged();
    colourRules_->marksChanged();
}

void TFormLog::updateOverviewMarks() {
    // Also reached from updateOverviewRows, which can run before createMarks.
    if (!marks_) {
        return;  // the strip is made before the marks
    }
    std::vector<std::size_t> rows;
    for (const veltrace::Mark& mark : marks_->marks().marks()) {
        // Marks on messages hidden by the filter have no row and are left off the strip.
        if (const auto row = messageFilter_->rowOf(mark.message)) {
            rows.push_back(*row);
        }
    }
    overview_->setMarkedRows(std::move(rows));
}

void TFormLog::updateTimeDelta() {
    // Does nothing until createMarks has made the label.
    if (timeDelta_ != nullptr) {
        timeDelta_->setText(timeReference_->statusText());
    }
}

void TFormLog::showTimeDelta(bool shown) {
    QSettings().setValue(kTimeDeltaSetting, shown);
    // Width in pixels of kColumnWidth spaces in the list's font.
    const int columnWidth = QFontMetrics(ListBox1->font())
                                .horizontalAdvance(QString(TimeReference::kColumnWidth, u' '));
    // The row width changes only when the state does, so a repeated call with the same value does
    // not widen twice: a 600 px row with an 80 px column becomes 680 when shown and 600 again when
    // hidden.
    if (shown != timeDeltaShown_) {
        QSize rowSize = listModel_->rowSize();
        rowSize.rwidth() += shown ? columnWidth : -columnWidth;
        listModel_->setRowSize(rowSize);
        timeDeltaShown_ = shown;
    }
    updateColumnHeading();
    if (shown) {
        // The list hands each row its time and the previous row's message and time, from which the
        // reference builds the delta text.
        listModel_->setExtraColumn([this](std::size_t message, std::string_view time,
                                          std::optional<std::size_t> previous,
                                          std::string_view previousTime) {
            return timeReference_->columnText(message, time, previous, previousTime);
        });
    } else {
        listModel_->setExtraColumn({});
    }
    // The list lays its rows out by their size, which changed.
    ListBox1->doItemsLayout();
}

void TFormLog::updateColumnHeading() {
    const QString designed = veltrace::fromLatin1(veltrace::kColumnHeading);
    // The heading is padded to kRowWidth characters so the reference's heading stands above the
    // extra column.
    Label1->setText(timeDeltaShown_
                        ? designed.leftJustified(static_cast<int>(veltrace::kRowWidth)) +
                              timeReference_->columnHeading()
                        : designed);
}

veltrace::ExtraRowColumn TFormLog::timeDeltaExportColumn() const {
    // An empty column means the export writes none.
    if (!timeDeltaShown_) {
        return {};
    }
    // Rows are written in list order: each one's delta counts from the row before, as the list's.
    struct Previous {
        std::optional<std::size_t> message;
        std::string time;
    };
    auto previous = std::make_shared<Previous>();
    // The CSV heading says whether deltas count from the reference or from the row before.
    return {.csvHeading = timeReference_->message() ? "delta_ref_s" : "delta_prev_s",
            .text = [this, previous](std::size_t message, std::string_view summary) {
                veltrace::SummaryRow row;
                // Each row's time key is parsed out of its summary text.
                veltrace::buildSummaryRow(summary, row);
                const std::string_view time = veltrace::rowTimeKey(row);
                const QString text =
                    timeReference_->columnText(message, time, previous->message, previous->time);
                previous->message = message;
                // The time is copied, since the view into the summary does not outlive this call.
                previous->time.assign(time);
                return text.toStdString();
            }};
}
