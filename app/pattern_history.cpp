/*
 * Keeps a search field's recent patterns in QSettings as one flat list that alternates mode and
 * text, reads it on construction and writes it back on every add.
 */
#include "app/pattern_history.h"

#include <QSettings>
#include <QStringList>
#include <utility>

PatternHistory::PatternHistory(QString settingsKey) : key_(std::move(settingsKey)) {
    // Kept as pairs of mode and text, so that any text survives.
    const QStringList kept = QSettings().value(key_).toStringList();
    // An odd last item is dropped, and no more than kKept pairs are read.
    for (qsizetype k = 0; k + 1 < kept.size() && entries_.size() < kKept; k += 2) {
        entries_.append({kept[k + 1], kept[k]});
    }
}

void PatternHistory::add(const PastPattern& pattern) {
    // Equality takes both text and mode, so one text used in two modes stays two entries.
    entries_.removeAll(pattern);
    entries_.prepend(pattern);
    if (entries_.size() > kKept) {
        entries_.resize(kKept);
    }
    QStringList kept;
    for (const PastPattern& entry : std::as_const(entries_)) {
        kept << entry.mode << entry.text;
    }
    QSettings().setValue(key_, kept);
}
