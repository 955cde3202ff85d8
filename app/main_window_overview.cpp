// The overview strip beside the message list and its links with the list and Find.
#include <QAction>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "app/find_controller.h"
#include "app/main_window.h"
#include "app/message_list_model.h"
#include "app/message_list_view.h"
#include "gui/message_filter.h"
#include "overview/overview_strip.h"

void TFormLog::createOverview() {
    overview_ = new OverviewStrip(ListBox1);
    static_cast<MessageListView*>(ListBox1)->setSideWidget(overview_);
    connect(listModel_, &QAbstractItemModel::modelReset, this, &TFormLog::updateOverviewRows);
    connect(listModel_, &QAbstractItemModel::rowsInserted, this, &TFormLog::updateOverviewRows);
    connect(listModel_, &QAbstractItemModel::rowsRemoved, this, &TFormLog::updateOverviewRows);
    connect(listModel_, &QAbstractItemModel::layoutChanged, this, &TFormLog::updateOverviewRows);
    find_->onFoundChanged([this] { updateOverviewRows(); });
    // The count of Find's matches goes on in short steps: the strip and the status bar gather
    // what it found at most this often.
    constexpr int kMatchCountDelayMs = 250;
    auto* countDelay = new QTimer(this);
    countDelay->setSingleShot(true);
    countDelay->setInterval(kMatchCountDelayMs);
    connect(countDelay, &QTimer::timeout, this, &TFormLog::updateOverviewRows);
    find_->onMatchesCounted([countDelay] {
        if (!countDelay->isActive()) {
            countDelay->start();
        }
    });
    connect(messageFilter_, &MessageFilter::grown, this, [this] { find_->logGrew(); });
    connect(ListBox1->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TFormLog::updateOverviewBand);
    connect(ListBox1->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &TFormLog::updateOverviewBand);
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const auto row = selectedRow();
        overview_->setSelectedRow(row ? std::optional(row->value) : std::nullopt);
    });
    connect(overview_, &OverviewStrip::rowChosen, this, [this](std::size_t row) {
        // Looking elsewhere in the log ends following its end, as scrolling the list does.
        stopFollowing();
        ListBox1->scrollTo(listModel_->index(static_cast<int>(row)),
                           QAbstractItemView::PositionAtCenter);
    });
    updateOverviewRows();
}

void TFormLog::showOverview(bool shown) {
    static_cast<MessageListView*>(ListBox1)->showSideWidget(shown);
    alignHeading();
}

void TFormLog::updateOverviewRows() {
    // Find's matches are messages: those counted so far and those Find went to beyond them. The
    // strip draws the rows that show them.
    const std::vector<std::uint32_t>& counted = find_->matches();
    std::vector<std::size_t> matchRows;
    matchRows.reserve(counted.size());
    auto take = [&](std::size_t message) {
        if (const auto row = messageFilter_->rowOf(message)) {
            matchRows.push_back(*row);
        }
    };
    for (const std::uint32_t message : counted) {
        take(message);
    }
    for (const std::size_t message : find_->found()) {
        if (!std::binary_search(counted.begin(), counted.end(), message)) {
            take(message);
        }
    }
    std::sort(matchRows.begin(), matchRows.end());
    findMatchRows_ = matchRows;
    overview_->setRows(messageFilter_->count(), std::move(matchRows));
    updateFindMatchPlace();
    updateOverviewMarks();
    const auto row = selectedRow();
    overview_->setSelectedRow(row ? std::optional(row->value) : std::nullopt);
    updateOverviewBand();
}

void TFormLog::updateOverviewBand() {
    const int rows = listModel_->rowCount();
    if (rows == 0) {
        overview_->setVisibleRows(0, 0);
        return;
    }
    const QRect area = ListBox1->viewport()->rect();
    const QModelIndex first = ListBox1->indexAt(QPoint(0, area.top()));
    const QModelIndex last = ListBox1->indexAt(QPoint(0, area.bottom()));
    overview_->setVisibleRows(first.isValid() ? static_cast<std::size_t>(first.row()) : 0,
                              static_cast<std::size_t>(last.isValid() ? last.row() : rows - 1));
}
