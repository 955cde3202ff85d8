// The colour rules' links with the list, the overview strip and the message flow.
#include <QListView>
#include <QTimer>

#include "app/colour_rules_controller.h"
#include "app/log_sweep.h"
#include "app/main_window.h"
#include "app/message_list_model.h"
#include "flow/flow_chart_view.h"
#include "flow/form_flow.h"
#include "gui/error_report.h"
#include "gui/message_filter.h"
#include "overview/overview_strip.h"

namespace {

// The overview gathers the colours worked out at most this often.
constexpr int kOverviewColourDelayMs = 250;

}  // namespace

void TFormLog::createColourRules() {
    colourRules_ = new ColourRulesController(this);
    veltrace::RowColouring& colouring = colourRules_->colouring();
    listModel_->setColouring(&colouring);
    // The strip shows the colours known so far: those of the rows the list has shown, and those
    // of every message as far as the sweep has come.
    auto refreshOverview = [this, &colouring] {
        using Tick = veltrace::OverviewBuckets::RowTick;
        overview_->setRowColour([this, &colouring](std::size_t row) -> std::optional<Tick> {
            if (row >= messageFilter_->count()) {
                return std::nullopt;
            }
            const veltrace::MessageNumber message(messageFilter_->messageAt(row));
            const auto colour = colouring.knownColourOf(message);
            if (!colour) {
                return std::nullopt;
            }
            return Tick{*colour, *colouring.knownColourRank(message)};
        });
    };
    auto* overviewDelay = new QTimer(this);
    overviewDelay->setSingleShot(true);
    overviewDelay->setInterval(kOverviewColourDelayMs);
    connect(overviewDelay, &QTimer::timeout, this, refreshOverview);
    auto refreshSoon = [overviewDelay] {
        if (!overviewDelay->isActive()) {
            overviewDelay->start();
        }
    };
    connect(listModel_, &MessageListModel::colourWorkedOut, overviewDelay, refreshSoon);
    // A new log, its growth and new rules leave messages without colours: the sweep takes them.
    auto* sweep =
        new LogSweep([this] { return log_.get(); },
                     [&colouring](const veltrace::LogIndex& log,
                                  const std::function<bool()>& goOn) -> std::optional<bool> {
                         if (!colouring.active()) {
                             return std::nullopt;
                         }
                         return colouring.sweep(log, goOn);
                     },
                     [&colouring] { return colouring.swept().value; }, this);
    connect(sweep, &LogSweep::progressed, overviewDelay, refreshSoon);
    connect(
        sweep, &LogSweep::logUnreadable, this,
        [this] { veltrace::runGuarded(this, [this] { readFailed(); }); }, Qt::QueuedConnection);
    connect(messageFilter_, &MessageFilter::changed, sweep, &LogSweep::wake);
    connect(messageFilter_, &MessageFilter::grown, sweep, &LogSweep::wake);
    FormFlow->chart()->setMessageColour([this, &colouring](std::size_t message) {
        return colouring.colourOf(*log_, veltrace::MessageNumber(message));
    });
    connect(colourRules_, &ColourRulesController::rulesChanged, this,
            [this, refreshOverview, sweep] {
                listModel_->coloursChanged();
                refreshOverview();
                sweep->wake();
                FormFlow->chart()->viewport()->update();
            });
    refreshOverview();
    sweep->wake();
}
