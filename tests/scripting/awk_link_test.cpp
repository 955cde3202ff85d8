#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "app/startup.h"
#include "modal_answer.h"
#include "script_fixture.h"

// The script windows together with the main window, built by the real start-up, over the
// sample log, whose messages repeat some time stamps.
class AwkLinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
        // Each message's time and its last message name.
        program_.addScript("times.awk",
                           "BEGIN { RS = \"\\r?\\n\"; marker = -10 }\n"
                           "substr($0, 2, 4) == \"BITM\" { marker = NR; next }\n"
                           "NR == marker + 2 { n = split(substr($0, 2), f, /  +/);"
                           " print f[1] \"  \" f[n - 1] }\n");
    }

    void init() {
        watchdog_ = std::make_unique<ModalWatchdog>();
        windows_ = createWindows(program_.path(), {});
        windows_->formLog->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows_->formLog.get()));
        windows_->formLog->OpenFile(VELTRACE_SAMPLE_LOG);
    }

    void cleanup() {
        windows_.reset();
        const QStringList unanswered = watchdog_->closed();
        watchdog_.reset();
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join('\n')));
    }

    void runEmptiesOnlyTheMiddlePaneAndShowsTheResult() {
        chooseMessage(7);
        QVERIFY(middlePane()->toPlainText().startsWith("Q.931"));
        const QString topText = topPane()->toPlainText();

        runScript();
        QVERIFY(result()->isVisible());
        QCOMPARE(middlePane()->toPlainText(), QString());
        QCOMPARE(topPane()->toPlainText(), topText);
        QCOMPARE(selectedRow(messages()), 7);
        QCOMPARE(resultRows(), 66);
        QCOMPARE(lineText(6), QString("12:03:44.139  RR"));
        QCOMPARE(lineText(7), QString("12:03:44.139  CALL PROCEEDING"));
    }

    void resultLineSelectsTheFirstMessageOfItsTime() {
        runScript();
        QVERIFY(QTest::qWaitForWindowExposed(result()));
        click(resultList(), 7);  // CALL PROCEEDING, at the time of the RR before it
        QCOMPARE(selectedRow(messages()), 6);
        QVERIFY(topPane()->toPlainText().contains("FCS     | 90 24"));
        // No search back: the chosen result line stays chosen.
        QCOMPARE(selectedRow(resultList()), 7);

        click(resultList(), 65);
        QCOMPARE(selectedRow(messages()), 65);
    }

    void messageSelectsTheFirstResultLineOfItsTime() {
        runScript();
        QSignalSpy jumpsBack(result(), &TFormAwkResult::timeKeyChosen);
        // Coming from below, each of the two messages of one time moves the result selection
        // to the line of the first of them; the chosen message stays chosen, no jump back.
        chooseMessage(8);
        QCOMPARE(selectedRow(resultList()), 8);
        chooseMessage(7);
        QCOMPARE(selectedRow(resultList()), 6);
        QCOMPARE(selectedRow(messages()), 7);
        QVERIFY(middlePane()->toPlainText().contains("CALL PROCEEDING"));

        chooseMessage(14);
        chooseMessage(13);
        QCOMPARE(selectedRow(resultList()), 12);
        QCOMPARE(selectedRow(messages()), 13);
        QVERIFY(middlePane()->toPlainText().contains("CONNECT ACK"));
        QCOMPARE(jumpsBack.count(), 0);

        // Hidden, the result window is not searched.
        result()->hide();
        chooseMessage(20);
        QVERIFY(topPane()->toPlainText().contains("FCS     | 06 08"));
        QCOMPARE(selectedRow(resultList()), 12);
    }

    void openingALogHidesTheResultWindow() {
        runScript();
        QVERIFY(result()->isVisible());
        windows_->formLog->OpenFile(VELTRACE_SAMPLE_LOG);
        QVERIFY(!result()->isVisible());
    }

private:
    // "run Awk", then "Run Awk" on the script in the dialog.
    void runScript() {
        ModalAnswer dialog("FormAwkSelect", [](QWidget* box) {
            box->findChild<QPushButton*>("btnRunAwk")->click();
        });
        windows_->formLog->findChild<QAction*>("runAwk")->trigger();
        QVERIFY(dialog.seen());
    }

    TFormAwkResult* result() const { return windows_->formAwkResult.get(); }
    QListView* messages() const { return windows_->formLog->findChild<QListView*>("ListBox1"); }
    QListView* resultList() const { return result()->findChild<QListView*>("ListBox1"); }
    QPlainTextEdit* topPane() const {
        return windows_->formLog->findChild<QPlainTextEdit*>("RichEdit1");
    }
    QPlainTextEdit* middlePane() const {
        return windows_->formLog->findChild<QPlainTextEdit*>("RichEdit2");
    }
    int resultRows() const { return resultList()->model()->rowCount(); }
    QString lineText(int row) const {
        return resultList()->model()->index(row, 0).data().toString();
    }

    static int selectedRow(QListView* list) {
        const auto selected = list->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.first().row();
    }

    static void click(QListView* list, int row) {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    // The user walks to a message with the arrow keys, one step per row.
    void chooseMessage(int row) const {
        messages()->setFocus();
        const int from = selectedRow(messages());
        for (int step = 0; step < std::abs(row - from); ++step) {
            QTest::keyClick(messages(), row > from ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    QTemporaryDir temp_;
    ProgramFolder program_;
    std::unique_ptr<ModalWatchdog> watchdog_;
    std::unique_ptr<Windows> windows_;
};

QTEST_MAIN(AwkLinkTest)
#include "awk_link_test.moc"
