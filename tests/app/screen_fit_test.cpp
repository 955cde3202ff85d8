/*
 * Tests screen fitting in two ways: fittedFrame alone over a table of designed frames and free
 * areas, and the real windows shown on the scaled test screen. The table sets the rule: a frame
 * that fits keeps its place, a frame that sticks out is moved back in, and a frame larger than the
 * area is cut down to it. The window test depends on the screen described below and checks each
 * window's outer frame and the main window's status bar.
 */
#include <QScreen>
#include <QtTest>

#include "app_test_support.h"
#include "gui/screen_fit.h"

using namespace veltrace::testing;

// Runs on a 1400 x 1000 screen at a scale factor of 1.5: a free area of 933 x 667, smaller
// than the main window's designed 964 x 733.
class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void frameKeepsItsPlaceWhereItFitsAndMovesInWhereNot_data();
    void frameKeepsItsPlaceWhereItFitsAndMovesInWhereNot();
    void everyWindowFitsTheScaledScreen();
};

void ScreenFitTest::frameKeepsItsPlaceWhereItFitsAndMovesInWhereNot_data() {
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    const QRect screen(0, 0, 1000, 800);
    QTest::newRow("fits") << QRect(29, 0, 964, 733) << screen << QRect(29, 0, 964, 733);
    // The right edge 500 + 600 = 1100 passes 1000 by 100, so the frame moves left to x 400 and
    // keeps its size.
    QTest::newRow("too far right")
        << QRect(500, 10, 600, 400) << screen << QRect(400, 10, 600, 400);
    // 1200 x 900 is too big in both directions, so the frame takes the whole area, 0, 0, 1000 x
    // 800.
    QTest::newRow("too wide and high")
        << QRect(29, 0, 1200, 900) << screen << QRect(0, 0, 1000, 800);
    // The free area starts at y 30, so the frame moves down to it. 30 + 733 = 763 still ends
    // inside the area's bottom at 800.
    QTest::newRow("above a top panel")
        << QRect(29, 0, 964, 733) << QRect(0, 30, 1000, 770) << QRect(29, 30, 964, 733);
    // x -20 lies left of the area's start at 50, so the frame shifts right to 50. Its y and size
    // stay the same.
    QTest::newRow("left of a side panel")
        << QRect(-20, 100, 300, 200) << QRect(50, 0, 950, 800) << QRect(50, 100, 300, 200);
    // The area here is a second screen at x 1000. The frame is too large for its 800 x 600 and
    // fills it exactly.
    QTest::newRow("second screen")
        << QRect(29, 0, 964, 733) << QRect(1000, 0, 800, 600) << QRect(1000, 0, 800, 600);
}

void ScreenFitTest::frameKeepsItsPlaceWhereItFitsAndMovesInWhereNot() {
    QFETCH(QRect, designed);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(veltrace::fittedFrame(designed, available), fitted);
}

void ScreenFitTest::everyWindowFitsTheScaledScreen() {
    // The scale and the height check make sure the designed 733 pixel height really is too tall
    // here, so the loop below tests fitting rather than windows that would fit anyway.
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(available.height() < 733);

    AppFixture fixture;
    ModalAnswerer answerer;  // no run has written an output yet: its absence is reported
    auto windows = fixture.start();
    // The statistics window is found as a child of the main window by its object name.
    QWidget* const shown[] = {windows->formLog.get(), windows->formAwkResult.get(),
                              windows->formAwkSelect.get(),
                              child<QWidget>(windows->formLog.get(), "FormStatistics")};
    for (QWidget* window : shown) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // frameGeometry includes the window frame, so the borders and title bar must also stay on
        // the screen. The object name in the message says which window failed.
        QVERIFY2(available.contains(window->frameGeometry()), qPrintable(window->objectName()));
    }
    // The status bar stays on the screen with the window.
    QWidget* statusBar = child<QWidget>(windows->formLog.get(), "StatusBar");
    QVERIFY(statusBar->isVisible());
    // The bar's rectangle is mapped to global coordinates, the same coordinates availableGeometry
    // uses.
    const QRect status(statusBar->mapToGlobal(QPoint(0, 0)), statusBar->size());
    QVERIFY(available.contains(status));
}

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
