#include "app/window_settings.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>

#include "app/startup.h"
#include "flow/form_flow.h"

namespace {

// The panes above the bottom one: the message list, the top pane, the middle pane.
constexpr int kUpperPanes = 3;

QSplitter* paneSplitter(const TFormLog& formLog) {
    return formLog.findChild<QSplitter*>("PaneSplitter");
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

}  // namespace

WindowSettings::WindowSettings(const Windows& windows)
    : QObject(windows.formLog.get()), windows_(windows) {
    TFormLog& formLog = *windows_.formLog;
    if (auto* options = formLog.findChild<QMenu*>("mnuOptions")) {
        QAction* reset = options->addAction("Reset window layout");
        reset->setObjectName("mnuResetLayout");
        connect(reset, &QAction::triggered, this, &WindowSettings::resetLayout);
    }
    formLog.installEventFilter(this);
    windows_.formAwkResult->installEventFilter(this);
    if (TFormFlow* flow = flowWindow(formLog)) {
        flowWindow_ = flow;
        flow->installEventFilter(this);
    }
    restore();
}

bool WindowSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windows_.formAwkResult.get() && event->type() == QEvent::Show) {
        resultWindowShown_ = true;
    } else if (watched == flowWindow_ && event->type() == QEvent::Show) {
        flowWindowShown_ = true;
    } else if (watched == windows_.formLog.get() && event->type() == QEvent::Close) {
        save();
    }
    return false;
}

void WindowSettings::restore() {
    QSettings settings;
    TFormLog& formLog = *windows_.formLog;
    formLog.restoreRememberedGeometry(settings.value("FormLog/geometry").toByteArray());

    QList<int> upper;
    for (const QVariant& height : settings.value("FormLog/paneHeights").toList()) {
        upper << height.toInt();
    }
    bool bottomRead = false;
    const int bottom = settings.value("FormLog/bottomPaneHeight").toInt(&bottomRead);
    QSplitter* splitter = paneSplitter(formLog);
    if (upper.size() == kUpperPanes && bottomRead && splitter != nullptr) {
        splitter->setSizes(upper + QList<int>{bottom});
    }
    if (!settings.value("FormLog/toolBarVisible", true).toBool()) {
        if (auto* toggle = formLog.findChild<QAction*>("mnuToolBarVisible")) {
            toggle->trigger();
        }
    }

    TFormAwkResult& result = *windows_.formAwkResult;
    result.restoreRememberedGeometry(settings.value("FormAwkResult/geometry").toByteArray());
    result.setSaveFolder(settings.value("folders/save").toString());
    if (TFormFlow* flow = flowWindow(formLog)) {
        flow->restoreRememberedGeometry(settings.value("FormFlow/geometry").toByteArray());
        flow->setSaveFolder(settings.value("folders/flowSave").toString());
    }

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
    if (const QSplitter* splitter = paneSplitter(formLog)) {
        QVariantList upper;
        for (const int height : splitter->sizes().mid(0, kUpperPanes)) {
            upper << height;
        }
        settings.setValue("FormLog/paneHeights", upper);
    }
    // A hidden pane keeps the height it had when it was last shown.
    settings.setValue("FormLog/bottomPaneHeight", bottomPane(formLog)->height());
    settings.setValue("FormLog/toolBarVisible",
                      !formLog.findChild<QToolBar*>("ToolBar1")->isHidden());

    // A window never shown in this run keeps the place the settings hold.
    if (resultWindowShown_) {
        settings.setValue("FormAwkResult/geometry", windows_.formAwkResult->saveGeometry());
    }
    settings.setValue("folders/save", windows_.formAwkResult->saveFolder());
    if (const TFormFlow* flow = flowWindow(formLog)) {
        if (flowWindowShown_) {
            settings.setValue("FormFlow/geometry", flow->saveGeometry());
        }
        settings.setValue("folders/flowSave", flow->saveFolder());
    }
    settings.setValue("folders/open", openFolder_);
    settings.setValue("scripts/selected", windows_.formAwkSelect->selectedScript());
}

void WindowSettings::resetLayout() {
    windows_.formLog->resetLayout();
    windows_.formAwkResult->resetPlace();
    if (TFormFlow* flow = flowWindow(*windows_.formLog)) {
        flow->resetPlace();
    }
}
