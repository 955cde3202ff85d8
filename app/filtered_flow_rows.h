#pragma once

#include <QObject>
#include <cstddef>
#include <optional>

#include "flow/flow_row_source.h"
#include "gui/message_filter.h"

// The message list's rows as the flow chart reads them: the messages the filter shows, in list
// order, so that one call's ladder is one filter away.
class FilteredFlowRows : public QObject, public veltrace::FlowRowSource {
    Q_OBJECT
public:
    FilteredFlowRows(const MessageFilter* filter, QObject* parent)
        : QObject(parent), filter_(filter) {
        connect(filter, &MessageFilter::changed, this, [this] { notifyChanged(); });
        connect(filter, &MessageFilter::grown, this, [this] { notifyChanged(); });
    }

    std::size_t rowCount() const override { return filter_->count(); }
    std::size_t messageAt(std::size_t row) const override { return filter_->messageAt(row); }
    std::optional<std::size_t> rowOfMessage(std::size_t message) const override {
        return filter_->nearestRowOf(message);
    }

private:
    const MessageFilter* filter_;
};
