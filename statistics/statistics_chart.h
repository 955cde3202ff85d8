#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log/statistics/log_statistics.h"

class QPainter;

// The chart of messages over time: one bar per time slice, stacked by the values of one field,
// the most frequent values in colours of their own and the rest together in grey. The counter's
// slices are joined into bars as wide as a slice width from a ladder of round ones (1 ms, 2 ms,
// 10 ms ... 1 min, 2 min, 10 min ... 1 h, 2 h, 6 h, 12 h, 1 day and its doubles), so that every
// bar is a few pixels wide at least.
class StatisticsChart : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsChart(QWidget* parent = nullptr);

    // The counter to draw, or none; it must stay until the next call.
    void setCounter(const veltrace::StatisticsCounter* counter);
    // The counter's slices changed.
    void countsChanged();

    // Draws the chart as it would be drawn at size into a painter's device (a picture, an SVG).
    void paintChart(QPainter& painter, const QSize& size) const;

    // The bars at the given width of the whole chart: how many slices each joins, and the
    // width of a bar in milliseconds.
    struct Bars {
        std::size_t slicesPerBar = 1;
        std::uint64_t milliseconds = 0;
        std::size_t count = 0;
    };
    Bars bars(int width) const;
    // The bars as the widget draws them now.
    Bars shownBars() const;
    // Where bar k is drawn in a chart of this widget's size.
    QRect barRect(std::size_t bar) const;

    // The round slice widths, in milliseconds, from the smallest on; each divides every later one.
    static std::uint64_t roundSliceWidth(std::size_t step);
    static constexpr std::size_t kRoundWidths = 40;
    // A slice width's words: "10 ms", "2 s", "1 min", "6 h", "2 d".
    static QString widthText(std::uint64_t milliseconds);

    static constexpr int kLeastBarWidth = 4;
    static constexpr std::size_t kColouredValues = 8;

signals:
    // The user clicked a bar: its first message is the counted one numbered counted (from 0).
    void barChosen(std::uint64_t counted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect plotArea(const QSize& size) const;
    // The band of a bar in which each of the counter's stack values is drawn, from the bottom:
    // the legend's values in its order, then the others together, then the messages without a
    // value (band legend.size() + 1).
    std::vector<std::size_t> valueBands(std::vector<std::string>& legend) const;

    const veltrace::StatisticsCounter* counter_ = nullptr;
};
