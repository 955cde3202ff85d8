/*
 * Draws the counter's time slices as stacked bars and turns a click on a bar into the number of
 * its first counted message. bars chooses how many slices a bar joins by walking the round widths
 * until the bars fit the plot, joinedBar sums those slices, and valueBands assigns each stack
 * value a colour band from the counter's counts for the stacked field. paintChart draws into any
 * painter at any size, so the widget and a saved picture go through the same drawing. The counter
 * is read afresh on every paint and click.
 */
#include "statistics/statistics_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

// All widths and times here are in milliseconds.
constexpr std::uint64_t kSecond = 1000;
constexpr std::uint64_t kMinute = 60 * kSecond;
constexpr std::uint64_t kHour = 60 * kMinute;
constexpr std::uint64_t kDay = 24 * kHour;

// The first rungs of the ladder, each dividing the next (20 s divides 1 min, 6 h divides 12 h);
// roundSliceWidth doubles the day beyond them.
constexpr std::array<std::uint64_t, 19> kRoundBelowTwoDays{
    1,         2,           10,           20,           100,
    200,       kSecond,     2 * kSecond,  10 * kSecond, 20 * kSecond,
    kMinute,   2 * kMinute, 10 * kMinute, 20 * kMinute, kHour,
    2 * kHour, 6 * kHour,   12 * kHour,   kDay};

// The stacked values' colours, the most frequent first; the rest are grey.
constexpr std::array<QRgb, StatisticsChart::kColouredValues> kColours{
    0x4e79a7, 0xf28e2b, 0x59a14f, 0xe15759, 0x76b7b2, 0xedc948, 0xb07aa1, 0x9c755f};
constexpr QRgb kOtherColour = 0xbab0ac;
// Messages without the field: a layer 2 frame has no 3.Message.
constexpr QRgb kNoValueColour = 0xe4e4e4;

// Consecutive slices summed into one drawn bar; firstCounted is that of its first slice with
// messages.
struct Bar {
    std::uint64_t messages = 0;
    std::vector<std::uint64_t> byValue;
    std::optional<std::uint64_t> firstCounted;
};

// Sums slices first to first + count - 1, stopping at the end of slices so the last bar may join
// fewer. Empty slices are skipped, so firstCounted stays empty when no slice has messages. byValue
// grows to the longest slice vector, since slices' vectors may differ in length.
Bar joinedBar(const std::vector<veltrace::ChartSlice>& slices, std::size_t first,
              std::size_t count) {
    Bar bar;
    for (std::size_t k = first; k < std::min(slices.size(), first + count); ++k) {
        const veltrace::ChartSlice& slice = slices[k];
        if (slice.messages == 0) {
            continue;
        }
        if (!bar.firstCounted) {
            bar.firstCounted = slice.firstCounted;
        }
        bar.messages += slice.messages;
        if (bar.byValue.size() < slice.byValue.size()) {
            bar.byValue.resize(slice.byValue.size());
        }
        for (std::size_t v = 0; v < slice.byValue.size(); ++v) {
            bar.byValue[v] += slice.byValue[v];
        }
    }
    return bar;
}

}  // namespace

StatisticsChart::StatisticsChart(QWidget* parent) : QWidget(parent) {
    setObjectName("StatisticsChart");
    setMinimumSize(320, 160);
    setCursor(Qt::PointingHandCursor);
}

// Steps below the table's 19 entries read it; from step 19 on the width is a day doubled once per
// step beyond: step 19 gives 2 days, step 20 gives 4 days.
std::uint64_t StatisticsChart::roundSliceWidth(std::size_t step) {
    if (step < kRoundBelowTwoDays.size()) {
        return kRoundBelowTwoDays[step];
    }
    return kDay << (step - kRoundBelowTwoDays.size() + 1);
}

// Uses the largest unit that divides the width exactly: 120000 gives "2 min", 90000 gives "90 s",
// and 1500 stays "1500 ms".
QString StatisticsChart::widthText(std::uint64_t milliseconds) {
    for (const auto& [unit, name] : {std::pair{kDay, "d"}, std::pair{kHour, "h"},
                                     std::pair{kMinute, "min"}, std::pair{kSecond, "s"}}) {
        if (milliseconds >= unit && milliseconds % unit == 0) {
            return QString("%1 %2").arg(milliseconds / unit).arg(name);
        }
    }
    return QString("%1 ms").arg(milliseconds);
}

void StatisticsChart::setCounter(const veltrace::StatisticsCounter* counter) {
    counter_ = counter;
    update();
}

void StatisticsChart::countsChanged() {
    update();
}

// Leaves room on the left for an eight-digit axis label, two text lines above for the legend and
// two below for the time labels.
QRect StatisticsChart::plotArea(const QSize& size) const {
    const int line = fontMetrics().height();
    return QRect(QPoint(8 + fontMetrics().horizontalAdvance("00000000"), 2 * line + 8),
                 QPoint(size.width() - 12, size.height() - 2 * line - 6));
}

// fits asks whether the bars, at kLeastBarWidth pixels each, fit into width; a width below one bar
// counts as one bar. The first round width that is a multiple of the slice width and fits wins.
// Example: 1000 slices of 10 ms at 400 pixels: 10 ms needs 4000 pixels, 20 ms needs 2000, 100 ms
// gives 100 bars in 400 pixels, so 10 slices per bar. If no rung fits, all slices make one bar.
StatisticsChart::Bars StatisticsChart::bars(int width) const {
    Bars bars;
    if (counter_ == nullptr || counter_->slices().empty()) {
        return bars;
    }
    const std::size_t slices = counter_->slices().size();
    const std::uint64_t base = counter_->slicing().sliceMilliseconds;
    const auto fits = [&](std::size_t perBar) {
        return static_cast<std::int64_t>((slices + perBar - 1) / perBar) * kLeastBarWidth <=
               std::max(width, kLeastBarWidth);
    };
    bars.slicesPerBar = slices;
    for (std::size_t step = 0; step < kRoundWidths; ++step) {
        const std::uint64_t round = roundSliceWidth(step);
        if (round >= base && round % base == 0 && fits(round / base)) {
            bars.slicesPerBar = static_cast<std::size_t>(round / base);
            break;
        }
    }
    bars.milliseconds = bars.slicesPerBar * base;
    bars.count = (slices + bars.slicesPerBar - 1) / bars.slicesPerBar;
    return bars;
}

StatisticsChart::Bars StatisticsChart::shownBars() const {
    return bars(plotArea(size()).width());
}

// Splits the plot width evenly among the bars as paintChart does; a bar past the last gives an
// empty rectangle, and a bar under a pixel wide still gets one column.
QRect StatisticsChart::barRect(std::size_t bar) const {
    const QRect plot = plotArea(size());
    const Bars shape = bars(plot.width());
    if (bar >= shape.count) {
        return {};
    }
    const double width = static_cast<double>(plot.width()) / static_cast<double>(shape.count);
    const int left = plot.left() + static_cast<int>(width * static_cast<double>(bar));
    const int right = plot.left() + static_cast<int>(width * static_cast<double>(bar + 1));
    return QRect(QPoint(left, plot.top()), QPoint(std::max(left, right - 1), plot.bottom()));
}

// The first kColouredValues entries of the counts for the stacked field become the legend, in the
// order the counts give them. Each stack value maps to its legend rank, else to the others band
// legend.size(); the empty value is checked first and always goes to the no-value band. With 3
// legend values, an unranked value goes to band 3 and the empty one to band 4.
std::vector<std::size_t> StatisticsChart::valueBands(std::vector<std::string>& legend) const {
    const std::vector<std::string>& values = counter_->stackValues();
    std::unordered_map<std::string, std::size_t> rank;
    for (const veltrace::FieldValueCount& count : counter_->counts(counter_->slicing().stackBy)) {
        if (legend.size() == kColouredValues) {
            break;
        }
        rank.emplace(count.value, legend.size());
        legend.push_back(count.value);
    }
    std::vector<std::size_t> bands;
    bands.reserve(values.size());
    for (const std::string& value : values) {
        const auto found = rank.find(value);
        bands.push_back(value.empty()         ? legend.size() + 1
                        : found == rank.end() ? legend.size()
                                              : found->second);
    }
    return bands;
}

void StatisticsChart::paintChart(QPainter& painter, const QSize& size) const {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setPen(Qt::black);
    const QFontMetrics metrics = fontMetrics();
    painter.setFont(font());
    const QRect plot = plotArea(size);
    if (counter_ == nullptr || counter_->slices().empty()) {
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, "No message with a time");
        return;
    }
    std::vector<std::string> legend;
    const std::vector<std::size_t> bands = valueBands(legend);
    // One colour per legend value, then grey for the others, then the no-value colour, so
    // valueBands' band numbers index this vector directly.
    std::vector<QColor> bandColours(kColours.begin(),
                                    kColours.begin() + static_cast<std::ptrdiff_t>(legend.size()));
    bandColours.emplace_back(kOtherColour);
    bandColours.emplace_back(kNoValueColour);
    const Bars shape = bars(plot.width());
    const auto& slices = counter_->slices();
    std::vector<Bar> joined;
    joined.reserve(shape.count);
    // Starting at 1 keeps the scale finite when every bar is empty.
    std::uint64_t tallest = 1;
    for (std::size_t k = 0; k < shape.count; ++k) {
        joined.push_back(joinedBar(slices, k * shape.slicesPerBar, shape.slicesPerBar));
        tallest = std::max(tallest, joined.back().messages);
    }

    // The legend: the coloured values, then the others and the messages without a value, on
    // as many lines as the chart's width needs.
    int x = 8;
    int legendY = 4;
    // An entry wraps to a new line when it would cross the right edge, unless it is already the
    // first on its line.
    auto legendEntry = [&](const QColor& colour, const QString& text) {
        const int width = 14 + metrics.horizontalAdvance(text) + 12;
        if (x > 8 && x + width > size.width()) {
            x = 8;
            legendY += metrics.height();
        }
        painter.fillRect(QRect(x, legendY + 2, 10, metrics.height() - 4), colour);
        painter.drawText(QPoint(x + 14, legendY + metrics.ascent()), text);
        x += width;
    };
    for (std::size_t k = 0; k < legend.size(); ++k) {
        legendEntry(QColor(kColours[k]),
                    QString::fromLatin1(legend[k].data(), static_cast<int>(legend[k].size())));
    }
    const std::vector<std::string>& values = counter_->stackValues();
    const bool noValue = std::find(values.begin(), values.end(), std::string()) != values.end();
    // "others" is shown only when some stack value is neither in the legend nor the empty one.
    if (values.size() > legend.size() + (noValue ? 1 : 0)) {
        legendEntry(QColor(kOtherColour), "others");
    }
    if (noValue) {
        legendEntry(QColor(kNoValueColour), "none");
    }

    // The axes: messages per bar up the left, the time along the bottom.
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawText(QRect(0, plot.top(), plot.left() - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignTop, QString::number(tallest));
    painter.drawText(
        QRect(0, plot.bottom() - metrics.height() / 2, plot.left() - 4, metrics.height()),
        Qt::AlignRight | Qt::AlignVCenter, "0");
    // The span is taken to be set whenever the counter has slices, which was checked above.
    const veltrace::TimeSpan span = *counter_->span();
    const QRect below(plot.left(), plot.bottom() + 4, plot.width(), metrics.height());
    painter.drawText(below, Qt::AlignLeft, QString::fromLatin1(span.first.c_str()));
    painter.drawText(below, Qt::AlignRight, QString::fromLatin1(span.last.c_str()));
    painter.drawText(below.translated(0, metrics.height()), Qt::AlignHCenter,
                     QString("one bar: %1").arg(widthText(shape.milliseconds)));

    const double barWidth = static_cast<double>(plot.width()) / static_cast<double>(shape.count);
    // The tallest bar reaches the plot's height less one pixel.
    const double scale = static_cast<double>(plot.height() - 1) / static_cast<double>(tallest);
    for (std::size_t k = 0; k < joined.size(); ++k) {
        const int left = plot.left() + 1 + static_cast<int>(barWidth * static_cast<double>(k));
        const int right = plot.left() + static_cast<int>(barWidth * static_cast<double>(k + 1));
        // Bars of six pixels or more leave a one-pixel gap after them; narrower ones touch, and
        // none is under one pixel.
        const int width = std::max(1, right - left - (barWidth >= 6 ? 1 : 0));
        // Sums the bar's values by band, then stacks bands from the bottom in band order. Each
        // band's edges come from the scaled running total, so neighbouring bands share an edge
        // without gaps, and a band with messages is at least one pixel tall.
        std::vector<std::uint64_t> byBand(bandColours.size());
        for (std::size_t v = 0; v < joined[k].byValue.size(); ++v) {
            byBand[bands[v]] += joined[k].byValue[v];
        }
        std::uint64_t below = 0;
        for (std::size_t band = 0; band < byBand.size(); ++band) {
            if (byBand[band] == 0) {
                continue;
            }
            const int bottom = plot.bottom() - static_cast<int>(static_cast<double>(below) * scale);
            below += byBand[band];
            const int top = plot.bottom() - static_cast<int>(static_cast<double>(below) * scale);
            painter.fillRect(QRect(left, top, width, std::max(1, bottom - top)), bandColours[band]);
        }
    }
}

void StatisticsChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintChart(painter, size());
}

// Maps the click's x to a bar by the same even split, clamps it to the last bar, and emits the
// bar's first counted message; a bar without messages emits nothing.
void StatisticsChart::mousePressEvent(QMouseEvent* event) {
    if (counter_ == nullptr || event->button() != Qt::LeftButton) {
        return;
    }
    const QRect plot = plotArea(size());
    const Bars shape = bars(plot.width());
    if (shape.count == 0 || !plot.contains(event->position().toPoint())) {
        return;
    }
    const auto bar = static_cast<std::size_t>((event->position().x() - plot.left()) *
                                              static_cast<double>(shape.count) / plot.width());
    const Bar joined =
        joinedBar(counter_->slices(), std::min(bar, shape.count - 1) * shape.slicesPerBar,
                  shape.slicesPerBar);
    if (joined.firstCounted) {
        emit barChosen(*joined.firstCounted);
    }
}
