/*
 * Drives the Awk result window through Qt Test. Each test writes an output file, shows the window,
 * then checks the rows of its ListBox1 view, the keys sent through timeKeyChosen, and what its
 * actions put on the clipboard or on disk. The script dialog made in init gets the window, and its
 * Label2 is set to the path the window reads at each show. A modal box blocks the call that opens
 * it, so each ModalAnswer is made before that call and acts from a timer. A ModalWatchdog closes
 * any box left unanswered, and cleanup fails the test if it closed one.
 */
#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "modal_answer.h"
#include "script_fixture.h"
#include "scripting/result_lines_model.h"
#include "scripting/result_saving.h"
#include "scripting/result_window.h"
#include "scripting/script_dialog.h"

namespace {

// Answers the save dialog SaveDialog1 with path, keeping the name it proposed.
class SaveAnswer : public ModalAnswer {
public:
    // Captures proposal by reference, so the caller's string must outlive this answer; it is
    // written while the save action's trigger() still runs. The static casts take the window named
    // SaveDialog1 to be a QFileDialog with children named fileNameEdit and listView.
    SaveAnswer(const QString& path, QString& proposal)
        : ModalAnswer("SaveDialog1", [path, &proposal](QWidget* box) {
              auto* dialog = static_cast<QFileDialog*>(box);
              // Read before the new path is typed in, so proposal keeps the name the window
              // suggested.
              proposal = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
              // The list may have selected the proposed name by now, and the dialog prefers a
              // selection to the typed name.
              dialog->findChild<QListView*>("listView")->selectionModel()->clear();
              dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
              static_cast<QDialog*>(dialog)->accept();
          }) {}
};

}  // namespace

class ResultWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The watchdog comes first, so it also covers boxes opened while the window and dialog are
    // built. The model tester is parented to the window, so it goes with the window.
    void init() {
        watchdog_ = std::make_unique<ModalWatchdog>();
        window_ = std::make_unique<TFormAwkResult>();
        // Every change of the lines' model is checked against the rules views rely on.
        new QAbstractItemModelTester(
            list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, window_.get());
        // Setting Label2 to outputPath() is what points the window at the file each test writes.
        dialog_ = std::make_unique<TFormAwkSelect>(program_.path(), window_.get());
        dialog_->findChild<QLabel*>("Label2")->setText(outputPath());
    }

    // The dialog goes before the window it was given. Building the dialog changes the current
    // folder, so the folder is put back. The watchdog's list is read before its reset and checked
    // last, so a failed check still leaves no watchdog running.
    void cleanup() {
        dialog_.reset();
        window_.reset();
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        const QStringList unanswered = watchdog_->closed();
        watchdog_.reset();
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join('\n')));
    }

    void loadsWhenShownAndKeepsItsLinesWhileHidden() {
        // CRLF, a lone CR and LF each end a line. The empty fourth line stays a row and the
        // unterminated last line counts, giving five rows.
        ProgramFolder::write(outputPath(), "first\r\nsecond\rthird\n\nfifth");
        window_->show();
        QCOMPARE(lines(), QStringList({"first", "second", "third", "", "fifth"}));
        QVERIFY(list()->selectionModel()->selectedIndexes().isEmpty());

        action("mnuClose")->trigger();
        QVERIFY(!window_->isVisible());
        QCOMPARE(lines().size(), 5);

        // Each show reads the file again, so the single new line replaces the five rows.
        ProgramFolder::write(outputPath(), "new\n");
        window_->show();
        QCOMPARE(lines(), QStringList({"new"}));

        // Hidden first so the next show loads again, from a file that is gone.
        window_->hide();
        QFile::remove(outputPath());
        // Armed before show() because the report opens from within it. After the failed load the
        // window stays visible with the rows of the last good load.
        ModalAnswer report("ErrorReport", [](QWidget* box) { box->close(); });
        window_->show();
        QVERIFY(report.seen());
        QCOMPARE(report.text(), "Datei " + outputPath() + " kann nicht geöffnet werden.");
        QVERIFY(window_->isVisible());
        QCOMPARE(lines(), QStringList({"new"}));
    }

    // An empty list in expected means no signal for that row, while a list holding one empty key
    // means one signal carrying an empty key.
    void choosingALineAsksForItsMessage() {
        ProgramFolder::write(outputPath(),
                             "|12:34:56.789 ABC DEF\n"
                             "short 10:00:00\n"
                             "ABCD:1 is no time at all\n"
                             "0123456789abcdefgh\n"
                             "10:00:01.000 TE  SETUP\n");
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QSignalSpy chosen(window_.get(), &TFormAwkResult::timeKeyChosen);
        const QList<QByteArray> expected[] = {{"12:34:56.789"}, {}, {}, {""}, {"10:00:01.000"}};
        for (int row = 0; row < 5; ++row) {
            chosen.clear();
            clickRow(row);
            QList<QByteArray> keys;
            for (const auto& arguments : chosen) {
                keys << arguments.at(0).toByteArray();
            }
            QCOMPARE(keys, expected[row]);
        }

        // The keyboard chooses as well.
        chosen.clear();
        // After the loop the last row is current, and Up moves to row 3, whose line sends one
        // empty key: the keyboard chooses as a click does.
        QTest::keyClick(list(), Qt::Key_Up);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toByteArray(), QByteArray(""));
    }

    // Rows 0 to 3 are the header block, the 2000 fillers take rows 4 to 2003, and the last line is
    // row 2004.
    void messageSelectsTheFirstLineCarryingItsTime() {
        QByteArray text =
            "header without times\n"
            "10:00:01.000 TE  SETUP\n"
            "10:00:01.000 NT  RR\n"
            "far out in the line 10:00:02.000\n";
        for (int i = 0; i < 2000; ++i) {
            text += "filler\n";
        }
        text += "10:00:02.000 last line";
        ProgramFolder::write(outputPath(), text);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QSignalSpy chosen(window_.get(), &TFormAwkResult::timeKeyChosen);

        // Row 1 wins over row 2, which has the same time. For 10:00:02.000, row 3, whose time
        // stands far into the line, is passed over and row 2004 is chosen.
        window_->selectLineCarryingKey("10:00:01.000");
        QCOMPARE(selectedRow(), 1);
        window_->selectLineCarryingKey("10:00:02.000");
        QCOMPARE(selectedRow(), 2004);
        // Row 2004 lies far below the first screen, so this shows the view scrolled to the
        // selection.
        const QRect shown = list()->visualRect(list()->model()->index(2004, 0));
        QVERIFY(list()->viewport()->rect().contains(shown));
        // Unknown and empty keys leave the selection as it was, and selecting from a message never
        // sends timeKeyChosen back.
        window_->selectLineCarryingKey("11:00:00.000");
        window_->selectLineCarryingKey("");
        QCOMPARE(selectedRow(), 2004);
        QCOMPARE(chosen.size(), 0);
    }

    void saveWritesTheLinesUnderTheChosenName() {
        // The saved file gets LF for each CRLF while byte 0xB0 is kept, and the proposed name is
        // the log's file name followed by _awkresult.txt.
        ProgramFolder::write(outputPath(), "one\r\ntwo \xb0\r\n");
        dialog_->setLogPath("/data/logs/trace.log");
        window_->show();

        QTemporaryDir target;
        QString proposal;
        {
            // Scoped so this answer stops before the later saves arm their own answers for the
            // same window name.
            SaveAnswer save(target.filePath("saved.txt"), proposal);
            action("mnuSave")->trigger();
            QVERIFY(save.seen());
        }
        QCOMPARE(proposal, QString("trace.log_awkresult.txt"));
        QCOMPARE(ProgramFolder::read(target.filePath("saved.txt")), QByteArray("one\ntwo \xb0\n"));

        const QString unwritable = target.filePath("no folder/saved.txt");
        // The report opens after the save dialog closes, within the same trigger(), so both
        // answers are armed first; each acts only on its own window name.
        SaveAnswer save(unwritable, proposal);
        ModalAnswer report("ErrorReport", [](QWidget* box) { box->close(); });
        action("mnuSave")->trigger();
        QVERIFY(save.seen());
        QVERIFY(report.seen());
        QCOMPARE(report.text(), "Datei " + unwritable + " kann nicht erstellt werden.");

        ModalAnswer cancel("SaveDialog1",
                           [](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
        action("mnuSave")->trigger();
        QVERIFY(cancel.seen());
    }

    void copyLineAndCopyAll() {
        ProgramFolder::write(outputPath(), "one\ntwo \xb0\n");
        window_->show();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText("before");

        // With no current row, copying a line reports index -1 and leaves the clipboard as it was.
        ModalAnswer report("ErrorReport", [](QWidget* box) { box->close(); });
        action("mnuCopyLine")->trigger();
        QVERIFY(report.seen());
        QCOMPARE(report.text(), QString("Der Index der Liste überschreitet das Maximum (-1)"));
        QCOMPARE(clipboard->text(), QString("before"));

        // The byte 0xB0 comes out as U+00B0. Copying all joins the rows with LF, each row ended by
        // one.
        list()->setCurrentIndex(list()->model()->index(1, 0));
        action("mnuCopyLine")->trigger();
        QCOMPARE(clipboard->text(), QString("two \u00b0"));
        action("mnuCopyAll")->trigger();
        QCOMPARE(clipboard->text(), QString("one\ntwo \u00b0\n"));

        window_->hide();
        ProgramFolder::write(outputPath(), "");
        window_->show();
        action("mnuCopyAll")->trigger();
        QCOMPARE(clipboard->text(), QString(""));
    }

    // Each row names what needs the rows after the file was cut: the End key, a copy action, or
    // bringing the window to the front.
    void anOutputCutShortIsToldAndNeverEndsTheProgram_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("End in the list") << "End";
        QTest::newRow("Copy all") << "mnuCopyAll";
        QTest::newRow("Copy Line") << "mnuCopyLine";
        QTest::newRow("back to the window") << "activate";
    }

    void anOutputCutShortIsToldAndNeverEndsTheProgram() {
        QFETCH(QString, then);
        ProgramFolder::write(outputPath(), manyLines(20000));
        window_->show();
        list()->setCurrentIndex(list()->model()->index(1, 0));
        // The file is cut to nothing after the window has loaded its 20000 lines.
        QVERIFY(QFile::resize(outputPath(), 0));

        ModalAnswer gone("ResultOutputGone", [](QWidget* box) { box->close(); });
        if (then == "End") {
            QTest::keyClick(list(), Qt::Key_End);
            // grab() paints the viewport at once, so the rows at the end are drawn now.
            list()->viewport()->grab();
        } else if (then == "activate") {
            window_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        } else {
            action(then.toLatin1().constData())->trigger();
        }
        // The box may come from a later event rather than from within the call, so it is waited
        // for up to five seconds.
        QVERIFY(QTest::qWaitFor([&] { return gone.seen(); }, 5000));
        QCOMPARE(gone.text(), "The output file " + outputPath() +
                                  " was cut short by another program: the result is gone. Run "
                                  "the script again.");
        QCOMPARE(window_->windowTitle(), QString("Awk Result - output gone"));
        QCOMPARE(lines(), QStringList());

        // The next output is shown as ever.
        window_->hide();
        ProgramFolder::write(outputPath(), "next\n");
        window_->show();
        QCOMPARE(lines(), QStringList({"next"}));
        QCOMPARE(window_->windowTitle(), QString("Awk Result"));
    }

    // Saving writes a piece at a time to a new file that takes the chosen name only when all is
    // written: a stopped save, or an output cut short meanwhile, leaves what was there.
    void saveStreamsAndLeavesNothingHalfWritten_data() {
        // meanwhile chooses what the progress callback does each time: nothing, ask to stop, or
        // cut the output; outcome is the expected SaveOutcome as an int.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("outcome");
        QTest::newRow("saved") << "" << int(SaveOutcome::Saved);
        QTest::newRow("stopped") << "stop" << int(SaveOutcome::Stopped);
        QTest::newRow("output cut short") << "cut" << int(SaveOutcome::OutputCutShort);
    }

    void saveStreamsAndLeavesNothingHalfWritten() {
        QFETCH(QString, meanwhile);
        QFETCH(int, outcome);
        // 100000 lines of 51 bytes make 5,100,000 bytes, so saving goes in pieces.
        const QByteArray output = manyLines(100000);
        ProgramFolder::write(outputPath(), output);
        window_->show();
        QTemporaryDir target;
        const QString path = target.filePath("saved.txt");
        ProgramFolder::write(path, "earlier\n");

        std::vector<std::size_t> told;
        // Called directly on the model's text, with no dialog. The callback gets the bytes written
        // so far, and returning false stops the save.
        const SaveOutcome saved = saveResultText(*resultText(), path, [&](std::size_t written) {
            told.push_back(written);
            if (meanwhile == "cut") {
                QFile::resize(outputPath(), 0);
            }
            return meanwhile != "stop";
        });
        QCOMPARE(int(saved), outcome);
        QVERIFY(!told.empty());
        // Only a finished save replaces the earlier content. In every outcome saved.txt is the
        // only file left, so no partly written file stays behind.
        QCOMPARE(ProgramFolder::read(path),
                 saved == SaveOutcome::Saved ? output : QByteArray("earlier\n"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList({"saved.txt"}));
        // The counts never fall and the last is below the full size, so no call comes after
        // everything is written.
        if (saved == SaveOutcome::Saved) {
            QVERIFY(std::is_sorted(told.begin(), told.end()));
            QVERIFY(told.back() < std::size_t(output.size()));
        }
    }

    void copyingAllOfABigResultAsksFirst() {
        // 70000 lines of 1001 bytes make 70,070,000 bytes; shifting by 20 gives 66, the whole MiB
        // the question must show.
        const QByteArray output = manyLines(70000, 1000);
        ProgramFolder::write(outputPath(), output);
        window_->show();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText("before");
        ModalAnswer ask("CopyAllLarge", [](QWidget* box) {
            static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
        });
        action("mnuCopyAll")->trigger();
        QVERIFY(ask.seen());
        QCOMPARE(ask.text(), QString("The result is %1 MB long. Copy all of it to the clipboard?")
                                 .arg(output.size() >> 20));
        QCOMPARE(clipboard->text(), QString("before"));
    }

private:
    QString outputPath() const { return program_.scriptFolder() + "/output.txt"; }
    QListView* list() const { return window_->findChild<QListView*>("ListBox1"); }
    QAction* action(const char* name) const { return window_->findChild<QAction*>(name); }

    // Lines of the given length, each numbered, ended by LF.
    static QByteArray manyLines(int count, int length = 50) {
        // Line i is the decimal i padded with 'x' to length, then LF, so each line takes length +
        // 1 bytes. length must be at least the digit count of count - 1.
        QByteArray text;
        text.reserve(count * (length + 1));
        for (int i = 0; i < count; ++i) {
            const QByteArray number = QByteArray::number(i);
            text += number + QByteArray(length - number.size(), 'x') + '\n';
        }
        return text;
    }

    // The static cast takes the list's model to be a ResultLinesModel.
    std::shared_ptr<const ResultText> resultText() const {
        return static_cast<const ResultLinesModel*>(list()->model())->text();
    }

    QStringList lines() const {
        QStringList all;
        for (int row = 0; row < list()->model()->rowCount(); ++row) {
            all << list()->model()->index(row, 0).data().toString();
        }
        return all;
    }

    int selectedRow() const {
        const auto selected = list()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.first().row();
    }

    // visualRect is in viewport coordinates, so the click goes to the viewport, and the row must
    // be on screen.
    void clickRow(int row) const {
        const QRect place = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, place.center());
    }

    // One ProgramFolder serves every test, since the test object lives for the whole run; the
    // other members are made in init and reset in cleanup.
    ProgramFolder program_;
    std::unique_ptr<ModalWatchdog> watchdog_;
    std::unique_ptr<TFormAwkResult> window_;
    std::unique_ptr<TFormAwkSelect> dialog_;
};

QTEST_MAIN(ResultWindowTest)
#include "result_window_test.moc"
