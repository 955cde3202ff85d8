// The heights of the panes as the user leaves them, and what the settings file may hold.
#include <QListView>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QtTest>

#include "app/pane_splitter.h"
#include "app/window_settings.h"
#include "app_test_support.h"
#include "flow/form_flow.h"

using namespace veltrace::testing;

namespace {

// Height in pixels that the bottom pane has at start, with nothing remembered, as the first test
// checks.
constexpr int kDesignedBottom = 272;

// Makes row the current and only selected row, then processes events so the panes have updated
// before the caller checks them.
void selectRow(QListView* list, int row) {
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
}

// Drags a handle of the pane splitter by dy pixels with the mouse.
void dragHandle(QSplitterHandle* handle, int dy) {
    // Press, move and release are all given in the handle's own coordinates, so dy is the offset
    // from its centre.
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    QTest::mouseMove(handle, middle + QPoint(0, dy));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(0, dy));
    QApplication::processEvents();
}

}  // namespace

class LayoutMemoryTest : public QObject {
    Q_OBJECT
private slots:
    // Switches QStandardPaths to its test locations so the tests do not use the user's own
    // settings and data folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Each test starts from empty settings, so heights and geometry saved by one test cannot reach
    // the next.
    void init() { QSettings().clear(); }

    void bottomPaneComesBackAtTheHeightItHad();
    void rememberedHeights_data();
    void rememberedHeights();
    void damagedGeometryGivesTheDesignedWindow_data();
    void damagedGeometryGivesTheDesignedWindow();
};

void LayoutMemoryTest::bottomPaneComesBackAtTheHeightItHad() {
    AppFixture fixture;
    auto windows = fixture.start({fixture.writeLog("panes.log", logText(layeredMessages()))});
    TFormLog* form = windows->formLog.get();
    auto* list = child<QListView>(form, "ListBox1");
    auto* splitter = child<PaneSplitter>(form, "PaneSplitter");
    auto* bottom = child<QPlainTextEdit>(form, "RichEdit3");
    // QTRY_COMPARE waits for the load, which may finish after start returns.
    QTRY_COMPARE(list->model()->rowCount(), 3);
    QCOMPARE(bottom->height(), kDesignedBottom);

    // Hidden by a message of two layers, the list made taller meanwhile: the bottom pane comes
    // back at its height, the room taken from the middle pane.
    selectRow(list, 1);
    QVERIFY(bottom->isHidden());
    // In sizes(), index 0 is the list and index 3 the bottom pane, as the later checks read them.
    const int listBefore = splitter->sizes()[0];
    // Handle 1 lies between the list and the next pane, so dragging it down by 100 makes the list
    // taller.
    dragHandle(splitter->handle(1), 100);
    const int listDragged = splitter->sizes()[0];
    QVERIFY(listDragged > listBefore);
    selectRow(list, 2);
    QVERIFY(bottom->isVisible());
    QCOMPARE(splitter->sizes()[3], kDesignedBottom);
    QCOMPARE(splitter->sizes()[0], listDragged);

    // With no room left in the middle pane, the list gives what a few lines need.
    selectRow(list, 1);
    // A drag of 1000 pushes the list as far as the other panes let it, leaving no spare room for
    // the bottom pane when it returns.
    dragHandle(splitter->handle(1), 1000);
    selectRow(list, 2);
    // Only lower bounds are checked: the bottom pane gets at least kLeastShownHeight and the pane
    // at index 2 keeps at least RichEdit2's minimum height.
    QVERIFY(splitter->sizes()[3] >= PaneSplitter::kLeastShownHeight);
    QVERIFY(splitter->sizes()[2] >= child<QPlainTextEdit>(form, "RichEdit2")->minimumHeight());

    // Dragged low while shown, it keeps the height the user gave it; hidden and shown again it
    // is never less than a few lines.
    dragHandle(splitter->handle(3), 1000);
    // Handle 3 sits above the bottom pane, so this drag shrinks it below the least shown height,
    // which is kept while the pane is visible.
    QVERIFY(splitter->sizes()[3] < PaneSplitter::kLeastShownHeight);
    selectRow(list, 1);
    // While the pane is hidden, paneHeight gives the height it will come back with, already raised
    // to kLeastShownHeight.
    QCOMPARE(splitter->paneHeight(bottom), PaneSplitter::kLeastShownHeight);
    selectRow(list, 0);
    // Row 0 brings the pane back at that raised height, not at the dragged one.
    QCOMPARE(splitter->sizes()[3], PaneSplitter::kLeastShownHeight);
}

void LayoutMemoryTest::rememberedHeights_data() {
    // The columns are QVariant so a row can store values of the wrong type or count, as a damaged
    // settings file could hold.
    QTest::addColumn<QVariant>("paneHeights");
    QTest::addColumn<QVariant>("bottomPaneHeight");
    QTest::addColumn<QList<int>>("shown");  // list, top pane, bottom pane

    // Three stored pane heights as designed; whenever a stored list is refused, the list and top
    // pane come back at the first two.
    const QVariantList designedUpper{164, 32, 119};
    QTest::newRow("as left") << QVariant(QVariantList{200, 40, 80}) << QVariant(150)
                             << QList<int>{200, 40, 150};
    // A stored bottom height of 30 is raised to kLeastShownHeight when shown.
    QTest::newRow("bottom pane of one line")
        << QVariant(designedUpper) << QVariant(30)
        << QList<int>{164, 32, PaneSplitter::kLeastShownHeight};
    // One bad entry, whether too large, negative, not a number or missing, makes the stored list
    // give way to the designed heights 164 and 32.
    QTest::newRow("list taller than any screen")
        << QVariant(QVariantList{2147483647, 32, 119}) << QVariant(272) << QList<int>{164, 32, 272};
    QTest::newRow("negative") << QVariant(QVariantList{164, -5, 119}) << QVariant(272)
                              << QList<int>{164, 32, 272};
    QTest::newRow("not numbers") << QVariant(QVariantList{"a", 32, 119}) << QVariant(272)
                                 << QList<int>{164, 32, 272};
    QTest::newRow("too few") << QVariant(QVariantList{164, 32}) << QVariant(272)
                             << QList<int>{164, 32, 272};
}

void LayoutMemoryTest::rememberedHeights() {
    QFETCH(QVariant, paneHeights);
    QFETCH(QVariant, bottomPaneHeight);
    QFETCH(QList<int>, shown);
    {
        // The settings object is scoped so that it is destroyed, writing the values out, before
        // the windows read them.
        QSettings settings;
        settings.setValue("FormLog/paneHeights", paneHeights);
        settings.setValue("FormLog/bottomPaneHeight", bottomPaneHeight);
    }
    AppFixture fixture;
    // The windows are built and WindowSettings attached by hand with no log given, so only the
    // stored settings shape the panes.
    auto windows = createWindows(fixture.programFolder(), {});
    new WindowSettings(*windows);
    windows->formLog->show();
    QApplication::processEvents();
    const QList<int> sizes = child<QSplitter>(windows->formLog.get(), "PaneSplitter")->sizes();
    // Index 2 is left out because it takes the room that remains; the next check gives it only a
    // floor.
    QCOMPARE((QList<int>{sizes[0], sizes[1], sizes[3]}), shown);
    QVERIFY(sizes[2] >= 30);
}

void LayoutMemoryTest::damagedGeometryGivesTheDesignedWindow_data() {
    QTest::addColumn<QByteArray>("geometry");
    // Builds real saveGeometry bytes for a widget at the given rectangle, so each damaged row
    // starts from genuine data.
    auto saved = [](const QRect& geometry) {
        QWidget sample;
        sample.setGeometry(geometry);
        return sample.saveGeometry();
    };
    const QByteArray good = saved(QRect(100, 100, 500, 400));
    // Half of a valid geometry record, cut off at the end.
    QTest::newRow("cut short") << good.left(good.size() / 2);
    // A complete record that puts a tiny window off to the top left, expected to be refused all
    // the same.
    QTest::newRow("off to the left and tiny") << saved(QRect(-300, -200, 60, 40));
    QTest::newRow("not a geometry") << QByteArray("xyz");
}

void LayoutMemoryTest::damagedGeometryGivesTheDesignedWindow() {
    QFETCH(QByteArray, geometry);
    // The same bad geometry is stored for all three windows, so each must fall back on its own.
    for (const char* window : {"FormLog", "FormAwkResult", "FormFlow"}) {
        QSettings().setValue(QString("%1/geometry").arg(window), geometry);
    }
    AppFixture fixture;
    auto windows = createWindows(fixture.programFolder(), {});
    new WindowSettings(*windows);
    windows->formLog->show();
    QApplication::processEvents();
    QCOMPARE(windows->formLog->frameGeometry(), QRect(29, 0, 964, 733));
    // The other windows keep their designed places until they are first shown.
    QCOMPARE(windows->formAwkResult->size(), QSize(696, 480));
    // FormFlow is found as a child of FormLog; it need only have a usable size of at least 320 by
    // 240, and its actual size is printed on failure.
    const auto* flow = child<TFormFlow>(windows->formLog.get(), "FormFlow");
    QVERIFY2(flow->width() >= 320 && flow->height() >= 240,
             qPrintable(QString("%1x%2").arg(flow->width()).arg(flow->height())));
}

QTEST_MAIN(LayoutMemoryTest)
#include "layout_memory_test.moc"
