/*
 * Saves and restores, through QSettings, the layout of the main window and its companion windows,
 * along with remembered folders and the selected script. The constructor registers the reset
 * command, installs this object as an event filter on the windows, and restores at once. The
 * filter records which companion windows were shown and saves everything when the main window
 * receives its close event. Pane heights are restored only if plausiblePaneHeights accepts them,
 * and a companion window's geometry is written only if it was shown during this run.
 */
#include "app/window_settings.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <algorithm>
#include <optional>

#include "app/pane_splitter.h"
#include "app/startup.h"
#include "flow/form_flow.h"
#include "statistics/form_statistics.h"

namespace {

// The panes above the bottom one: the message list, the top pane, the middle pane.
constexpr int kUpperPanes = 3;

// Each of these helpers finds a child by object name and gives nullptr when there is none.
PaneSplitter* paneSplitter(const TFormLog& formLog) {
    return formLog.findChild<PaneSplitter*>("PaneSplitter");
}

QWidget* bottomPane(const TFormLog& formLog) {
    return formLog.findChild<QPlainTextEdit*>("RichEdit3");
}

QFileDialog* openDialog(const TFormLog& formLog) {
    return formLog.findChild<QFileDialog*>("OpenDialog");
}

TFormFlow* flowWindow(const TFormLog& formLog) {
    return formLog.findChild<TFormFlow*>("FormFlow");
}

TFormStatistics* statisticsWindow(const TFormLog& formLog) {
    return formLog.findChild<TFormStatistics*>("FormStatistics");
}

// The remembered heights of the list, the top, middle and bottom pane, when they can all be
// shown at once on the largest screen and none is below its pane's minimum height; the bottom one
// is raised to a few lines. Anything else, a hand-edited or damaged file, gives the designed
// layout.
std::optional<QList<int>> plausiblePaneHeights(const QSettings& settings,
                                               const PaneSplitter& splitter) {
    // The three upper heights are stored as a list; the bottom one is stored under its own key.
    const QVariantList stored = settings.value("FormLog/paneHeights").toList();
    if (stored.size() != kUpperPanes) {
        return std::nullopt;
    }
    QList<int> heights;
    // read is reused by each toInt; a value that is not a number leaves it false.
    bool read = false;
    for (const QVariant& height : stored) {
        heights << height.toInt(&read);
        if (!read) {
            return std::nullopt;
        }
    }
    // A stored bottom height below kLeastShownHeight, such as 0, is raised to it. read checks this
    // key's own conversion, so a missing key rejects the whole layout.
    heights << std::max(settings.value("FormLog/bottomPaneHeight").toInt(&read),
                        PaneSplitter::kLeastShownHeight);
    if (!read) {
        return std::nullopt;
    }
    int tallestScreen = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        tallestScreen = std::max(tallestScreen, screen->availableGeometry().height());
    }
    // The splitter must have exactly one pane for each of the four heights.
    if (splitter.count() != heights.size()) {
        return std::nullopt;
    }
    // The sum is 64-bit, so four large stored ints cannot overflow before the comparison.
    qint64 total = 0;
    for (int i = 0; i < heights.size(); ++i) {
        if (heights[i] < splitter.widget(i)->minimumHeight()) {
            return std::nullopt;
        }
        total += heights[i];
    }
    // For example, 400, 200, 150 and 100 total 850: accepted on a 1000-pixel screen, rejected on
    // an 800-pixel one.
    if (total > tallestScreen) {
        return std::nullopt;
    }
    return heights;
}

}  // namespace

WindowSettings::WindowSettings(const Windows& windows)
    : QObject(windows.formLog.get()), windows_(windows) {
    TFormLog& formLog = *windows_.formLog;
    // Adds the reset command to the Options menu.
    formLog.commands().add({.name = "mnuResetLayout",
                            .category = "Options",
                            .caption = "&Reset window layout",
                            .handler = [this] { resetLayout(); },
                            .menu = {"mnuOptions"}});
    formLog.installEventFilter(this);
    windows_.formAwkResult->installEventFilter(this);
    // The flow and statistics windows are watched only when the main window has them.
    if (TFormFlow* flow = flowWindow(formLog)) {
        flowWindow_ = flow;
        flow->installEventFilter(this);
    }
    if (TFormStatistics* statistics = statisticsWindow(formLog)) {
        statisticsWindow_ = statistics;
        statistics->installEventFilter(this);
    }
    restore();
}

bool WindowSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windows_.formAwkResult.get() && event->type() == QEvent::Show) {
        resultWindowShown_ = true;
    } else if (watched == flowWindow_ && event->type() == QEvent::Show) {
        flowWindowShown_ = true;
    } else if (watched == statisticsWindow_ && event->type() == QEvent::Show) {
        statisticsWindowShown_ = true;
    } else if (watched == windows_.formLog.get() && event->type() == QEvent::Close) {
        save();
    }
    // Returning false only observes: every event still reaches its window.
    return false;
}

void WindowSettings::restore() {
    QSettings settings;
    TFormLog& formLog = *windows_.formLog;
    formLog.restoreRememberedGeometry(settings.value("FormLog/geometry").toByteArray());

    PaneSplitter* splitter = paneSplitter(formLog);
    if (const auto heights = plausiblePaneHeights(settings, *splitter)) {
        // Without plausible heights, the designed sizes stay.
        splitter->setSizes(*heights);
    }
    if (!settings.value("FormLog/toolBarVisible", true).toBool()) {
        if (auto* toggle = formLog.findChild<QAction*>("mnuToolBarVisible")) {
            // trigger flips the action once and emits triggered, as a click would; setChecked,
            // used for the overview below, does not emit triggered.
            toggle->trigger();
        }
    }

    if (!settings.value("FormLog/overviewVisible", true).toBool()) {
        if (auto* toggle = formLog.findChild<QAction*>("mnuOverview")) {
            toggle->setChecked(false);
        }
    }

    TFormAwkResult& result = *windows_.formAwkResult;
    result.restoreRememberedGeometry(settings.value("FormAwkResult/geometry").toByteArray());
    result.setSaveFolder(settings.value("folders/save").toString());
    if (TFormFlow* flow = flowWindow(formLog)) {
        flow->restoreRememberedGeometry(settings.value("FormFlow/geometry").toByteArray());
        flow->setSaveFolder(settings.value("folders/flowSave").toString());
    }
    if (TFormStatistics* statistics = statisticsWindow(formLog)) {
        statistics->restoreRememberedGeometry(
            settings.value("FormStatistics/geometry").toByteArray());
        statistics->setSaveFolder(settings.value("folders/statisticsSave").toString());
    }

    // openFolder_ starts from the settings and follows each file chosen in the open dialog; save
    // writes it back.
    openFolder_ = settings.value("folders/open").toString();
    QFileDialog* open = openDialog(formLog);
    if (!openFolder_.isEmpty()) {
        open->setDirectory(openFolder_);
    }
    connect(open, &QFileDialog::fileSelected, this,
            [this](const QString& file) { openFolder_ = QFileInfo(file).absolutePath(); });
    windows_.formAwkSelect->selectScript(settings.value("scripts/selected").toString());
}

void WindowSettings::save() const {
    QSettings settings;
    const TFormLog& formLog = *windows_.formLog;
    settings.setValue("FormLog/geometry", formLog.saveGeometry());
    PaneSplitter* splitter = paneSplitter(formLog);
    QVariantList upper;
    // Only the first three sizes go into the list; the bottom pane is written separately below.
    for (const int height : splitter->sizes().mid(0, kUpperPanes)) {
        upper << height;
    }
    settings.setValue("FormLog/paneHeights", upper);
    // A hidden pane keeps the height it had when it was last shown.
    settings.setValue("FormLog/bottomPaneHeight", splitter->paneHeight(bottomPane(formLog)));
    settings.setValue("FormLog/toolBarVisible",
                      !formLog.findChild<QToolBar*>("ToolBar1")->isHidden());
    if (const auto* overview = formLog.findChild<QAction*>("mnuOverview")) {
        settings.setValue("FormLog/overviewVisible", overview->isChecked());
    }

    // A window never shown in this run keeps the place the settings hold.
    if (resultWindowShown_) {
        settings.setValue("FormAwkResult/geometry", windows_.formAwkResult->saveGeometry());
    }
    // Save folders are written whether or not their window was shown.
    settings.setValue("folders/save", windows_.formAwkResult->saveFolder());
    if (const TFormFlow* flow = flowWindow(formLog)) {
        if (flowWindowShown_) {
            settings.setValue("FormFlow/geometry", flow->saveGeometry());
        }
        settings.setValue("folders/flowSave", flow->saveFolder());
    }
    if (const TFormStatistics* statistics = statisticsWindow(formLog)) {
        if (statisticsWindowShown_) {
            settings.setValue("FormStatistics/geometry", statistics->saveGeometry());
        }
        settings.setValue("folders/statisticsSave", statistics->saveFolder());
    }
    settings.setValue("folders/open", openFolder_);
    settings.setValue("scripts/selected", windows_.formAwkSelect->selectedScript());
}

void WindowSettings::resetLayout() {
    // Only the windows change here; the settings hold the new layout once save runs at close.
    windows_.formLog->resetLayout();
    windows_.formAwkResult->resetPlace();
    if (TFormFlow* flow = flowWindow(*windows_.formLog)) {
        flow->resetPlace();
    }
    if (TFormStatistics* statistics = statisticsWindow(*windows_.formLog)) {
        statistics->resetPlace();
    }
}
