/*
 * Each row has exactly one place, row % kRows, so keep replaces whatever row shared that place,
 * and find returns text only when the stored row number matches. For example, rows 5 and 4101
 * share a place.
 */
#include "app/row_cache.h"

std::optional<QString> RowCache::find(std::size_t row) const {
    const Place& place = places_[row % kRows];
    if (place.row != row) {
        return std::nullopt;
    }
    return place.text;
}

void RowCache::keep(std::size_t row, const QString& text) {
    Place& place = places_[row % kRows];
    place.row = row;
    place.text = text;
}

void RowCache::forgetFrom(std::size_t row) {
    for (Place& place : places_) {
        if (place.row != kEmpty && place.row >= row) {
            place = Place();
        }
    }
}

void RowCache::clear() {
    for (Place& place : places_) {
        place = Place();
    }
}
