/*
 * Stores the rules in QSettings as an array of query, colour name and switch, plus a kept flag.
 * The flag, not the array's size, decides whether the saved rules replace the defaults, so a saved
 * empty list stays empty.
 */
#include "app/colour_rule_settings.h"

#include <QColor>
#include <QSettings>

#include "gui/latin1.h"

namespace {

constexpr char kGroup[] = "ColourRules";
constexpr char kKept[] = "ColourRules/kept";

}  // namespace

std::vector<veltrace::ColourRule> loadColourRules() {
    QSettings settings;
    if (!settings.value(kKept, false).toBool()) {
        return veltrace::defaultColourRules();
    }
    std::vector<veltrace::ColourRule> rules;
    const int count = settings.beginReadArray(kGroup);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        // The colour is stored as a name of the form "#rrggbb". The mask keeps only the red, green
        // and blue bytes and drops the alpha byte that rgb() sets. An entry without "on" counts as
        // switched on.
        const QColor colour(settings.value("colour").toString());
        rules.push_back({veltrace::toLatin1(settings.value("query").toString()),
                         static_cast<std::uint32_t>(colour.rgb()) & 0xffffff,
                         settings.value("on", true).toBool()});
    }
    settings.endArray();
    return rules;
}

void saveColourRules(const std::vector<veltrace::ColourRule>& rules) {
    QSettings settings;
    // Clearing the group drops entries left over from a longer earlier list. It also erases the
    // kept flag, which lives in the same group and is set again at the end.
    settings.remove(kGroup);
    settings.beginWriteArray(kGroup, static_cast<int>(rules.size()));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        settings.setArrayIndex(static_cast<int>(i));
        settings.setValue("query", veltrace::fromLatin1(rules[i].query));
        settings.setValue("colour", QColor::fromRgb(rules[i].colour).name());
        settings.setValue("on", rules[i].on);
    }
    settings.endArray();
    settings.setValue(kKept, true);
}
