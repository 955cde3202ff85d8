/*
 * Counts one run of summary lines into per-field ValueTables, keeping per message its time of day
 * and its stacked value's number, and clear readies the tally for the next run. clear relies on
 * met_, which countValue fills with each number whose count turns from 0 to 1, to reset only the
 * counts this run touched. Lines that share their text from 2.Protocol on reuse the layer numbers
 * looked up for the first such line.
 */
#include "log/statistics/statistics_tally.h"

#include <array>
#include <optional>

#include "common/text_ops.h"
#include "log/statistics/log_statistics.h"

namespace veltrace {

void StatisticsTally::clear() {
    // Once any table is past kKeptValues, all are emptied, counterNumbers_ and the layer rests
    // too, since the numbers they keep would point into emptied tables.
    bool full = layerRests_.size() > kKeptValues;
    for (const ValueTable& table : fields_) {
        full = full || table.size() > kKeptValues;
    }
    for (std::size_t f = 0; f < kRowFieldCount; ++f) {
        if (full) {
            fields_[f].clear();
            counterNumbers_[f].clear();
        } else {
            for (const std::uint32_t number : met_[f]) {
                fields_[f].resetCount(number);
            }
        }
        met_[f].clear();
    }
    if (full) {
        layerRests_.clear();
        layerValues_.clear();
    }
    timesOfDay_.clear();
    stackValues_.clear();
    timed_ = false;
}

void StatisticsTally::countValue(std::size_t field, std::uint32_t number) {
    fields_[field].addCount(number, 1);
    // Counts start at 0 in each run because clear resets them, so a count of 1 marks the value's
    // first meeting in this run.
    if (fields_[field].counts()[number] == 1) {
        met_[field].push_back(number);
    }
}

std::uint32_t StatisticsTally::countValue(std::size_t field, std::string_view value) {
    const std::uint32_t number = fields_[field].number(value);
    countValue(field, number);
    return number;
}

void StatisticsTally::add(std::string_view summaryLine) {
    takeSummaryFields(summaryLine, summary_);
    std::array<std::uint32_t, kRowFieldCount> numbers{};
    for (std::size_t f = 1; f < kFirstLayerField; ++f) {  // From and TEI; Time is no value
        numbers[f] = countValue(f, textTrim(summary_.text[f]));
    }
    const std::string_view protocol2 = summary_[RowField::Protocol2];
    if (protocol2.empty()) {
        for (std::size_t f = kFirstLayerField; f < kRowFieldCount; ++f) {
            numbers[f] = countValue(f, textTrim(summary_.text[f]));
        }
    } else {
        // The rest runs from 2.Protocol's first byte to the line's end, so protocol2 must view
        // into summaryLine itself.
        const std::string_view rest(
            protocol2.data(),
            static_cast<std::size_t>(summaryLine.data() + summaryLine.size() - protocol2.data()));
        const std::uint32_t known = layerRests_.number(rest);
        // A rest not met before gets number layerValues_.size(), since ValueTable numbers values
        // in the order first met; its layer values are then looked up once, added with count 0,
        // and counted below.
        if (known == layerValues_.size()) {
            LayerValues& values = layerValues_.emplace_back();
            for (std::size_t f = kFirstLayerField; f < kRowFieldCount; ++f) {
                values[f - kFirstLayerField] = fields_[f].number(textTrim(summary_.text[f]));
            }
        }
        for (std::size_t f = kFirstLayerField; f < kRowFieldCount; ++f) {
            numbers[f] = layerValues_[known][f - kFirstLayerField];
            countValue(f, numbers[f]);
        }
    }
    const std::string_view time = textTrim(summary_[RowField::Time]);
    const std::optional<std::uint32_t> ofDay = timeOfDay(time);
    timesOfDay_.push_back(ofDay.value_or(kNoTime));
    stackValues_.push_back(numbers[static_cast<std::size_t>(stackBy_)]);
    if (ofDay) {
        if (!timed_) {
            firstTime_.assign(time);
            timed_ = true;
        }
        lastTime_.assign(time);
    }
}

}  // namespace veltrace
