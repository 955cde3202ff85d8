#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log/row/row_fields.h"
#include "log/row/time_line.h"
#include "log/statistics/value_table.h"

namespace veltrace {

class StatisticsCounter;

// The counts of a run of consecutive messages, taken on their own (the messages of one block of
// a log, on the worker that read it) for a StatisticsCounter to take in at once: per field the
// values met and how often, and per message its time of day and its value of the stacked field.
// A tally is reused from run to run and keeps the values it met, so that a run allocates
// nothing for a value met before.
class StatisticsTally {
public:
    explicit StatisticsTally(RowField stackBy) : stackBy_(stackBy) {}

    // Starts a new run.
    void clear();
    void add(std::string_view summaryLine);

    std::size_t messages() const { return timesOfDay_.size(); }

private:
    friend class StatisticsCounter;

    // Once a table holds more than this many values, all are emptied when a run starts: the
    // tallies of a log whose values hardly repeat would each keep them all.
    static constexpr std::size_t kKeptValues = 4096;

    // The fields of layers 2 to 5 are taken from the summary line from the start of its
    // 2.Protocol on, alone: lines whose rests from there on are the same carry the same values.
    static constexpr std::size_t kFirstLayerField = static_cast<std::size_t>(RowField::Protocol2);
    using LayerValues = std::array<std::uint32_t, kRowFieldCount - kFirstLayerField>;

    void countValue(std::size_t field, std::uint32_t number);
    std::uint32_t countValue(std::size_t field, std::string_view value);

    RowField stackBy_;
    std::array<ValueTable, kRowFieldCount> fields_;
    // The rests of summary lines from their 2.Protocol on, and by their numbers, the numbers of
    // the values the fields of layers 2 to 5 take from them.
    ValueTable layerRests_;
    std::vector<LayerValues> layerValues_;
    // Per field, the numbers of the values met in this run, in the order they were first met.
    std::array<std::vector<std::uint32_t>, kRowFieldCount> met_;
    // Per message, its time of day (kNoTime: it has none) and its stacked value's number.
    std::vector<std::uint32_t> timesOfDay_;
    std::vector<std::uint32_t> stackValues_;
    // The Time texts of the run's first and last message with a time, when timed.
    bool timed_ = false;
    std::string firstTime_;
    std::string lastTime_;
    // The numbers that the counter that took this tally in last gave its tables' values
    // (UINT32_MAX: not looked up yet): a value's number never changes in a counter, so it is
    // mostly looked up once.
    std::array<std::vector<std::uint32_t>, kRowFieldCount> counterNumbers_;
    SummaryFields summary_;
};

}  // namespace veltrace
