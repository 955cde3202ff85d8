/*
 * Qt Test cases for how the log window opens a file: from command-line arguments, from a relative
 * name, through the open dialog, by dropped URLs, and through loads that fail, are cancelled or
 * hold no messages. Each test writes logs through AppFixture and starts the windows; a
 * ModalAnswerer meets modal dialogs, through an optional callback that fills or cancels each one,
 * and boxes() reports the message boxes shown. shownBy captures caption, stored log path, row
 * count and top pane text, so a failed or cancelled load can be compared with the state before it.
 * dropFiles, chooseIn and unreadableFile stage drops, dialog answers and a path that cannot be
 * read.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QtTest>

#include "app_test_support.h"

using namespace veltrace::testing;

namespace {

// What the main window shows of the log it has open.
struct Shown {
    QString caption;
    QString storedPath;
    int rows;
    QString topPane;

    // The defaulted comparison covers all four fields, so a whole window state can be checked
    // before and after a load.
    bool operator==(const Shown&) const = default;
};

// Reads each field straight from the widgets, so the result reflects what is on screen at the
// moment of the call.
Shown shownBy(const Windows& windows) {
    return {windows.formLog->windowTitle(), windows.formAwkSelect->logPath(),
            child<QListView>(windows.formLog.get(), "ListBox1")->model()->rowCount(),
            child<QPlainTextEdit>(windows.formLog.get(), "RichEdit1")->toPlainText()};
}

void dropFiles(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // QVERIFY returns from this helper, not from the calling test; the test is marked failed but
    // goes on.
    QVERIFY(enter.isAccepted());
    // The drop repeats the enter's point, action and data.
    QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// Types path into the file dialog and confirms it, as a user would.
void chooseIn(QFileDialog* dialog, const QString& path) {
    // A null dialog, as the cast in failedLoadKeepsThePreviousLog may give, fails here before any
    // dereference.
    QVERIFY(dialog != nullptr && dialog->objectName() == "OpenDialog");
    // A name typed while the edit lacks focus is added to the list's selection, which may or may
    // not hold the offered name yet, depending on when the dialog's folder finished loading; the
    // dialog takes the selection over the typed name.
    child<QListView>(dialog, "listView")->selectionModel()->clear();
    child<QLineEdit>(dialog, "fileNameEdit")->setText(path);
    QMetaObject::invokeMethod(dialog, "accept");
}

// A file that exists but cannot be read: without read permission, or, for root, who reads
// everything, a kernel file that refuses every reader.
QString unreadableFile(const AppFixture& fixture) {
    if (::geteuid() == 0) {
        return "/proc/self/mem";
    }
    const QString path = fixture.writeLog("locked.log", "K1205\n");
    ::chmod(path.toLocal8Bit().constData(), 0);
    return path;
}

}  // namespace

class OpenTest : public QObject {
    Q_OBJECT
private slots:
    void commandLineNamesOneFile_data();
    void commandLineNamesOneFile();
    void relativeNameBelongsToTheStartFolder();
    void openDialogOpensAndOffersTheLastName();
    void droppedFirstFileOpensAndRaisesTheWindow();
    void failedLoadKeepsThePreviousLog_data();
    void failedLoadKeepsThePreviousLog();
    void cancelledLoadKeepsThePreviousLog();
    void logWithoutMessagesListsNothing();
};

// '@' stands for the program folder, filled in by the test; an empty 'opened' with non-empty
// arguments means a not-found box is expected.
void OpenTest::commandLineNamesOneFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("opened");    // file name the caption shows, or empty
    QTest::addColumn<QString>("notFound");  // what follows "File not found: ", if shown
    QTest::newRow("no argument") << QStringList() << ""
                                 << "";
    QTest::newRow("one word") << QStringList({"@/a.log"}) << "a.log"
                              << "";
    // The two arguments are joined with one blank into a single name.
    QTest::newRow("name with blanks split by the shell")
        << QStringList({"@/my", "trace.log"}) << "my trace.log"
        << "";
    // Blanks around the name are trimmed before the lookup.
    QTest::newRow("blanks around the name") << QStringList({" @/a.log  "}) << "a.log"
                                            << "";
    // Quotes are not stripped, so the name is not found and the box repeats it with its quotes.
    QTest::newRow("quotes are part of the name") << QStringList({"\"@/a.log\""}) << ""
                                                 << "\"@/a.log\"";
    QTest::newRow("missing file") << QStringList({"@/missing.log"}) << ""
                                  << "@/missing.log";
    // A folder is reported as not found, like a missing file.
    QTest::newRow("folder") << QStringList({"@"}) << ""
                            << "@";
    // Blanks alone trim to an empty name; the arguments are not empty, so the test expects a box
    // reading just "File not found: ".
    QTest::newRow("only blanks") << QStringList({"  "}) << ""
                                 << "";
}

void OpenTest::commandLineNamesOneFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, opened);
    QFETCH(QString, notFound);
    AppFixture fixture;
    const QString log = logText(layeredMessages()).c_str();
    fixture.writeLog("a.log", log.toStdString());
    fixture.writeLog("my trace.log", log.toStdString());
    // chopped(1) drops the folder's last character, so that folder + "/" + name below forms the
    // file's path.
    const QString folder = fixture.programFolder().chopped(1);
    // Every '@' in the arguments and in the expected text becomes that folder.
    arguments.replaceInStrings("@", folder);
    notFound.replace("@", folder);

    ModalAnswerer answerer;
    auto windows = fixture.start(arguments);
    // Gives the started windows 100 ms of event processing before anything is checked.
    QTest::qWait(100);
    TFormLog* form = windows->formLog.get();

    if (!opened.isEmpty()) {
        QVERIFY(answerer.boxes().empty());
        QCOMPARE(form->windowTitle(), "Veltrace for K1205 - " + opened);
        QCOMPARE(windows->formAwkSelect->logPath(), folder + "/" + opened);
        // The open dialog already selects the file opened from the command line.
        QCOMPARE(child<QFileDialog>(form, "OpenDialog")->selectedFiles(),
                 QStringList(folder + "/" + opened));
        QCOMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), 3);
    } else if (arguments.isEmpty()) {
        QVERIFY(answerer.boxes().empty());
        QCOMPARE(form->windowTitle(), QString("Veltrace for K1205"));
    } else {
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        const ShownBox& box = answerer.boxes().front();
        QCOMPARE(box.text, "File not found: " + notFound);
        QCOMPARE(box.title, QString("Veltrace for K1205"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(form->windowTitle(), QString("Veltrace for K1205"));
    }
}

// A relative name is resolved against the current folder at the time the windows are created.
void OpenTest::relativeNameBelongsToTheStartFolder() {
    AppFixture fixture;
    const QString log = fixture.writeLog("rel.log", logText(layeredMessages()));
    const QString before = QDir::currentPath();
    QDir::setCurrent(QFileInfo(log).path());
    // createWindows is called directly rather than through fixture.start, so the current folder is
    // the log's while the windows are built.
    auto windows = createWindows(fixture.programFolder(), {"rel.log"});
    // Whatever the script dialog did to the current folder meanwhile.
    QDir::setCurrent(before);
    ModalAnswerer answerer;
    windows->formLog->show();
    // Polled, since the file is opened only after the window shows.
    QTRY_COMPARE(windows->formLog->windowTitle(), QString("Veltrace for K1205 - rel.log"));
    QCOMPARE(windows->formAwkSelect->logPath(), QFileInfo(log).absoluteFilePath());
    QVERIFY(answerer.boxes().empty());
}

void OpenTest::openDialogOpensAndOffersTheLastName() {
    AppFixture fixture;
    const QString first = fixture.writeLog("first", logText(layeredMessages()));
    const QString second = fixture.writeLog("second.txt", logText({layeredMessages()[1]}));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    auto* openAction = child<QAction>(form, "FileOpen1");

    QStringList offered;
    QString choose = first;
    // The callback runs for each modal dialog: it records the name the dialog offers, then cancels
    // when choose is empty or types choose in.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr && dialog->objectName() == "OpenDialog");
        // value(0) gives an empty string when nothing is offered.
        offered << dialog->selectedFiles().value(0);
        if (choose.isEmpty()) {
            dialog->reject();
        } else {
            chooseIn(dialog, choose);
        }
    });
    // The load is checked right after trigger returns, without polling.
    openAction->trigger();
    QCOMPARE(form->windowTitle(), QString("Veltrace for K1205 - first"));
    QCOMPARE(windows->formAwkSelect->logPath(), first);
    QCOMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), 3);

    // Cancelling changes nothing; the dialog offers the name it returned last.
    choose.clear();
    openAction->trigger();
    QCOMPARE(form->windowTitle(), QString("Veltrace for K1205 - first"));
    choose = second;
    openAction->trigger();
    QCOMPARE(form->windowTitle(), QString("Veltrace for K1205 - second.txt"));
    QCOMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), 1);
    // offered[0], from before any choice, is not checked.
    QCOMPARE(offered.size(), 3);
    QCOMPARE(offered[1], first);
    QCOMPARE(offered[2], first);
    QVERIFY(answerer.boxes().empty());
}

void OpenTest::droppedFirstFileOpensAndRaisesTheWindow() {
    AppFixture fixture;
    const QString first = fixture.writeLog("dropped.log", logText(layeredMessages()));
    const QString second = fixture.writeLog("other.log", logText({layeredMessages()[1]}));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    ModalAnswerer answerer;  // whatever the result window has to say about showing no output
    windows->formAwkResult->show();
    windows->formAwkResult->activateWindow();
    // Polled, since window activation does not take effect at once.
    QTRY_VERIFY(!form->isActiveWindow());

    // Only the first of the two dropped files is opened.
    dropFiles(form, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    QTRY_COMPARE(form->windowTitle(), QString("Veltrace for K1205 - dropped.log"));
    QCOMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), 3);
    QCOMPARE(windows->formAwkSelect->logPath(), first);
    // Opening a dropped file leaves the result window hidden.
    QVERIFY(!windows->formAwkResult->isVisible());
    QTRY_VERIFY(form->isActiveWindow());

    // Something that is no local file opens nothing.
    QMimeData web;
    web.setUrls({QUrl("https://example.org/x.log")});
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &enter);
    // The drag-enter is refused, so no drop follows.
    QVERIFY(!enter.isAccepted());
}

void OpenTest::failedLoadKeepsThePreviousLog_data() {
    // folder picks a subfolder of the program folder as the bad path, otherwise unreadableFile's;
    // way picks a drop or the open dialog.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("folder");
    QTest::newRow("dropped folder") << "drop" << true;
    QTest::newRow("dropped unreadable file") << "drop" << false;
    QTest::newRow("unreadable file chosen in the dialog") << "dialog" << false;
}

void OpenTest::failedLoadKeepsThePreviousLog() {
    QFETCH(QString, way);
    QFETCH(bool, folder);
    AppFixture fixture;
    const QString good = fixture.writeLog("good.log", logText(layeredMessages()));
    const QString bad = folder ? fixture.programFolder() + "awk" : unreadableFile(fixture);
    ModalAnswerer answerer(
        [&](QWidget* modal) { chooseIn(qobject_cast<QFileDialog*>(modal), bad); });
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->OpenFile(good);
    const Shown before = shownBy(*windows);
    // The good log must have filled the top pane, so an unchanged state is not merely an empty
    // one.
    QVERIFY(!before.topPane.isEmpty());

    if (way == "drop") {
        dropFiles(form, {QUrl::fromLocalFile(bad)});
    } else {
        child<QAction>(form, "FileOpen1")->trigger();
    }
    // Polled, as the box may come up after the drop or trigger has returned.
    QTRY_COMPARE(answerer.boxes().size(), std::size_t{1});
    const ShownBox& report = answerer.boxes().front();
    QCOMPARE(report.title, QString("Veltrace for K1205"));
    QCOMPARE(report.icon, QMessageBox::Critical);
    // The box text names the bad path in full.
    QCOMPARE(report.text, "Datei " + bad + " kann nicht geöffnet werden.");
    // Caption, stored path, rows and top pane all match the state before the failed load.
    QVERIFY(shownBy(*windows) == before);
    // The failed load leaves no override cursor behind.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void OpenTest::cancelledLoadKeepsThePreviousLog() {
    AppFixture fixture;
    const QString good = fixture.writeLog("good.log", logText(layeredMessages()));
    // 40000 copies of message 0 make a file that must exceed 4 << 20 = 4194304 bytes.
    std::vector<TestMessage> many(40000, layeredMessages()[0]);
    const QString big = fixture.writeLog("big.log", logText(many));
    // << binds tighter than >, so this reads size > (4 << 20).
    QVERIFY(QFileInfo(big).size() > 4 << 20);

    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->OpenFile(good);
    const Shown before = shownBy(*windows);

    QString progressTitle;
    // Records the progress dialog's title, then cancels it as soon as it appears.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        QVERIFY(progress != nullptr);
        progressTitle = progress->windowTitle();
        progress->cancel();
    });
    // A zero delay makes the progress dialog show at once.
    form->setProgressDelay(std::chrono::milliseconds(0));
    form->OpenFile(big);
    QCOMPARE(progressTitle, QString("Veltrace for K1205"));
    QVERIFY(answerer.boxes().empty());
    QVERIFY(shownBy(*windows) == before);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Left alone, the same load goes through.
    form->setProgressDelay(std::chrono::hours(1));
    form->OpenFile(big);
    QCOMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), 40000);
}

// An empty file still opens: caption and stored path change to it, while no row, pane text or
// selection remains from good.log.
void OpenTest::logWithoutMessagesListsNothing() {
    AppFixture fixture;
    const QString good = fixture.writeLog("good.log", logText(layeredMessages()));
    const QString empty = fixture.writeLog("empty.log", "");
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->OpenFile(good);
    form->OpenFile(empty);
    QCOMPARE(shownBy(*windows), (Shown{"Veltrace for K1205 - empty.log", empty, 0, ""}));
    QVERIFY(child<QPlainTextEdit>(form, "RichEdit2")->toPlainText().isEmpty());
    QVERIFY(child<QPlainTextEdit>(form, "RichEdit3")->toPlainText().isEmpty());
    QVERIFY(!child<QListView>(form, "ListBox1")->selectionModel()->hasSelection());
}

// QTEST_MAIN supplies main() for the OpenTest slots.
QTEST_MAIN(OpenTest)
#include "open_test.moc"
