#pragma once

#include <QList>
#include <QString>

// A pattern used before, with the mode it was used in ("plain", "regex" or "query").
struct PastPattern {
    QString text;
    QString mode;

    bool operator==(const PastPattern&) const = default;
};

// The last distinct patterns of a search field, newest first, kept across runs.
class PatternHistory {
public:
    static constexpr qsizetype kKept = 20;

    // Reads the history kept under settingsKey.
    explicit PatternHistory(QString settingsKey);

    const QList<PastPattern>& entries() const { return entries_; }
    // Puts the pattern first, once, and keeps the history.
    void add(const PastPattern& pattern);

private:
    QString key_;
    QList<PastPattern> entries_;
};
