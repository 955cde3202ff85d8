/*
 * Formats values for menu captions and adds a value's three entries: filter, exclude and find. The
 * entries share one term and differ only in what they do with it.
 */
#include "app/value_menu_entries.h"

#include <QMenu>
#include <utility>

namespace {

constexpr qsizetype kLongestCaptionValue = 40;

}  // namespace

QString valueCaption(const QString& value) {
    // A 50-character value becomes its first 39 characters plus "…", 40 in all; a value of exactly
    // 40 characters stays whole.
    QString shown = value.size() > kLongestCaptionValue
                        ? value.left(kLongestCaptionValue - 1) + QChar(0x2026)
                        : value;
    return shown.replace(u'&', QStringLiteral("&&"));
}

void addValueEntries(QMenu* menu, QAction* before, const ValueActions& actions, const QString& term,
                     const ValueCaptions& captions) {
    const std::pair<QString, std::function<void()>> entries[] = {
        {captions.filter, [filter = actions.filter, term] { filter(term); }},
        {captions.exclude, [filter = actions.filter, term] { filter('-' + term); }},
        {captions.find, [find = actions.find, term] { find(term); }},
    };
    for (const auto& [caption, run] : entries) {
        // Each entry is owned by menu and connected with menu as its context, so it goes away with
        // the menu.
        auto* entry = new QAction(caption, menu);
        QObject::connect(entry, &QAction::triggered, menu, run);
        menu->insertAction(before, entry);
    }
}
