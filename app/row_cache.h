#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

// The rows the list has shown lately, so that a repaint reads nothing from the log: one place
// per row number modulo its size, which the few pages a view shows at a time fill without
// pushing each other out.
class RowCache {
public:
    static constexpr std::size_t kRows = 4096;

    std::optional<QString> find(std::size_t row) const;
    void keep(std::size_t row, const QString& text);
    // Forgets every row: they belong to a log that is no longer shown.
    void clear();
    // Forgets the rows from row on, whose lines have changed.
    void forgetFrom(std::size_t row);

private:
    struct Place {
        std::size_t row = kEmpty;
        QString text;
    };
    static constexpr std::size_t kEmpty = SIZE_MAX;

    std::array<Place, kRows> places_;
};
