// The colour rules' links with the list, the overview strip and the message flow.
#include <QListView>
#include <QTimer>

#include "app/colour_rules_controller.h"
#include "app/main_window.h"
#include "app/message_list_model.h"
#include "flow/flow_chart_view.h"
#include "flow/form_flow.h"
#include "gui/message_filter.h"
#include "overview/overview_strip.h"

namespace {

// The overview gathers the colours the list has worked out at most this often.
constexpr int kOverviewColourDelayMs = 250;

}  // namespace

void TFormLog::createColourRules() {
    colourRules_ = new ColourRulesController(this);
    veltrace::RowColouring& colouring = colourRules_->colouring();
    listModel_->setColouring(&colouring);
    // The strip shows the colours known so far: working out a colour for every row would read
    // the whole log; a row's colour is worked out when the list shows it.
    auto refreshOverview = [this, &colouring] {
        overview_->setRowColour([this, &colouring](std::size_t row) {
            return row < messageFilter_->count()
                       ? colouring.knownColourOf(messageFilter_->messageAt(row))
                       : std::nullopt;
        });
    };
    auto* overviewDelay = new QTimer(this);
    overviewDelay->setSingleShot(true);
    overviewDelay->setInterval(kOverviewColourDelayMs);
    connect(overviewDelay, &QTimer::timeout, this, refreshOverview);
    connect(listModel_, &MessageListModel::colourWorkedOut, overviewDelay, [overviewDelay] {
        if (!overviewDelay->isActive()) {
            overviewDelay->start();
        }
    });
    FormFlow->chart()->setMessageColour(
        [this, &colouring](std::size_t message) { return colouring.colourOf(*log_, message); });
    connect(colourRules_, &ColourRulesController::rulesChanged, this, [this, refreshOverview] {
        listModel_->coloursChanged();
        refreshOverview();
        FormFlow->chart()->viewport()->update();
    });
    refreshOverview();
}
