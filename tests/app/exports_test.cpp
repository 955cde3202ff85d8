// Save as, Export rows, Copy message and Copy shown rows, through the main window's commands.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QSettings>
#include <QStatusBar>
#include <QtTest>
#include <numeric>
#include <optional>

#include "app_test_support.h"
#include "gui/message_filter.h"
#include "log/export/row_export.h"
#include "log/index/log_index.h"
#include "log/row/summary_row.h"

using namespace veltrace::testing;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty file
// compare alike.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the modal windows: a file dialog gets the file to choose and its file type; a message
// box is recorded and answered with the answer it offers (a question with answer, else Ok).
class Answerer : public QObject {
public:
    // The commands open their dialogs with their own event loops and do not return until those
    // close. The timer keeps firing inside those loops, so every 10 ms it can answer whatever
    // modal window is up.
    Answerer() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &Answerer::answer);
        timer_.start();
    }

    QString file;
    QString fileType;
    // The button clicked on each message box. A box that does not offer it gets Ok instead, so an
    // information box is closed whatever this holds.
    QMessageBox::StandardButton answer_ = QMessageBox::Yes;
    std::vector<ShownBox> boxes;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        // While an accept is queued, the file dialog is still the active modal widget, so
        // accepting_ keeps it from being filled in and accepted twice.
        if (modal == nullptr || !modal->isVisible() || accepting_) {
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->objectName()});
            QAbstractButton* button = box->button(answer_);
            (button != nullptr ? button : box->button(QMessageBox::Ok))->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (!fileType.isEmpty()) {
                // An empty fileType leaves the dialog's current filter, so tests that save a log
                // need not name one.
                dialog->selectNameFilter(fileType);
            }
            // The dialog takes a selection in its list over the typed name.
            child<QListView>(dialog, "listView")->selectionModel()->clear();
            child<QLineEdit>(dialog, "fileNameEdit")->setText(file);
            // Queued, so that a question the dialog asks on accepting is answered too.
            accepting_ = true;
            QMetaObject::invokeMethod(
                dialog,
                [this, dialog] {
                    accepting_ = false;
                    QMetaObject::invokeMethod(dialog, "accept");
                },
                Qt::QueuedConnection);
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            // Any other modal dialog is rejected, so no unexpected window can stall a test.
            other->reject();
        }
    }

    QTimer timer_;
    bool accepting_ = false;
};

// What the window shows of one message: its row and its three panes.
struct ShownMessage {
    QString row;
    QString top;
    QString middle;
    QString bottom;
    bool operator==(const ShownMessage&) const = default;
};

// One main window started on a log written for the test, with its list and a modal answerer that
// lives as long as the window.
struct ExportFixture {
    explicit ExportFixture(const std::string& text)
        : log(fixture.writeLog("source.log", text)),
          windows(fixture.start({log})),
          form(windows->formLog.get()),
          list(child<QListView>(form, "ListBox1")) {
        // An hour's delay keeps progress windows from showing in tests that do not look for them.
        // Tests that need one set the delay to zero.
        form->setProgressDelay(std::chrono::hours(1));
    }

    int rows() const { return list->model()->rowCount(); }
    QString folder() const { return fixture.programFolder(); }
    // Opening the bar, typing and pressing Return is what applies a filter; setting the text alone
    // leaves the list as it was.
    void filter(const QString& query) {
        child<QAction>(form, "FilterMessages1")->trigger();
        auto* text = child<QLineEdit>(form, "FilterText");
        text->setText(query);
        QTest::keyClick(text, Qt::Key_Return);
    }
    void run(const char* command) { child<QAction>(form, command)->trigger(); }
    QString pane(const char* name) const {
        return child<QPlainTextEdit>(form, name)->toPlainText();
    }
    // Every shown row, selected in turn, with what the panes show for it.
    std::vector<ShownMessage> shownMessages() {
        std::vector<ShownMessage> shown;
        for (int row = 0; row < rows(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            list->setCurrentIndex(index);
            shown.push_back(
                {index.data().toString(), pane("RichEdit1"), pane("RichEdit2"), pane("RichEdit3")});
        }
        return shown;
    }
    // The shown messages' numbers, counted from 0.
    std::vector<std::uint32_t> shownNumbers() const {
        std::vector<std::uint32_t> numbers;
        for (std::size_t row = 0; row < form->messageFilter().count(); ++row) {
            numbers.push_back(static_cast<std::uint32_t>(form->messageFilter().messageAt(row)));
        }
        return numbers;
    }

    AppFixture fixture;
    Answerer answerer;
    QString log;
    std::unique_ptr<Windows> windows;
    TFormLog* form;
    QListView* list;
};

std::string sampleText() {
    return fileBytes(VELTRACE_SAMPLE_LOG).toStdString();
}

// Waits up to 60 seconds for the command-line program and returns only its standard output. A
// program that does not finish in time gives whatever it wrote so far.
QByteArray cli(const QStringList& arguments) {
    QProcess process;
    process.start(VELTRACE_CLI_PATH, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// Rewrites a file once, when the first progress window shows.
class RewriteOnProgress : public QObject {
public:
    // The event filter is installed on the application, so it sees the Show event of every widget,
    // including a progress window opened during a command's work.
    RewriteOnProgress(QString path, QByteArray text)
        : path_(std::move(path)), text_(std::move(text)) {
        qApp->installEventFilter(this);
    }
    ~RewriteOnProgress() override { qApp->removeEventFilter(this); }
    bool done = false;
    bool written = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // done is set before the write, so only the first progress window rewrites the file, even
        // when the write fails.
        if (!done && event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched)) {
            done = true;
            QFile file(path_);
            // written holds only when the file opened and every byte of text_ went out.
            written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                      file.write(text_) == text_.size();
        }
        // Returning false lets every event, the watched Show included, go on as usual.
        return false;
    }

private:
    QString path_;
    QByteArray text_;
};

// Cancels the wait for the log to stop changing, once it shows.
class CancelTheWait : public QObject {
public:
    // Only a progress window whose label starts with "Waiting for the log" is cancelled. Other
    // progress windows, such as the write's own, are left to run.
    CancelTheWait() { qApp->installEventFilter(this); }
    ~CancelTheWait() override { qApp->removeEventFilter(this); }
    bool cancelled = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* progress = qobject_cast<QProgressDialog*>(watched);
        if (event->type() == QEvent::Show && progress != nullptr &&
            progress->labelText().startsWith("Waiting for the log")) {
            cancelled = true;
            progress->cancel();
        }
        return false;
    }
};

// What a write of every message of the log at path makes, as the viewer's list shows them.
std::string writtenFrom(const QString& path,
                        void (*writer)(const veltrace::LogIndex&, std::span<const std::uint32_t>,
                                       const veltrace::ByteSink&,
                                       const veltrace::SearchProgress&)) {
    // The log is loaded from disk as it is now, so a file rewritten during a command gives the
    // rows of its new version.
    const veltrace::LogIndex log = veltrace::LogIndex::load(path.toStdString());
    std::vector<std::uint32_t> all(log.messageCount());
    // Every message is written, numbered from 0. For example, a log of three messages gives the
    // numbers 0, 1 and 2.
    std::iota(all.begin(), all.end(), 0U);
    std::string bytes;
    writer(log, all, [&bytes](std::string_view some) { bytes += some; }, {});
    return bytes;
}

// Both the window's filter and the command-line find take this query, so their results can be
// compared.
const QString kQuery = "msg:SETUP OR msg:DISCONNECT OR msg:\"RELEASE COMPLETE\"";

}  // namespace

class ExportsTest : public QObject {
    Q_OBJECT
private slots:
    // Clearing the settings makes every test start with the defaults of a new user.
    void init() { QSettings().clear(); }
    void theCommandsNeedALog();
    void aSavedSubsetReopensWithTheSameRowsAndPanes();
    void cancelledWritesAndTheOpenLogLeaveFilesAsTheyWere();
    void aLogRewrittenWhileSavedIsSavedAsItIsNow();
    void rowsWrittenWhileTheLogIsRewrittenAreOfOneVersion();
    void exportedRowsAreTheShownRows();
    void exportedRowsCarryTheShownDeltaColumn();
    void copiesPutTheMessageAndTheRowsOnTheClipboard();
    void copyingManyRowsAsksFirst();
};

void ExportsTest::theCommandsNeedALog() {
    AppFixture fixture;
    auto windows = fixture.start();
    // With no log open, none of the four commands may be enabled; once a log opens, all four must
    // be.
    const char* commands[] = {"FileSaveAs1", "ExportRows", "CopyMessage", "CopyShownRows"};
    for (const char* name : commands) {
        QVERIFY2(!child<QAction>(windows->formLog.get(), name)->isEnabled(), name);
    }
    windows->formLog->OpenFile(fixture.writeLog("a.log", logText(layeredMessages())));
    for (const char* name : commands) {
        QVERIFY2(child<QAction>(windows->formLog.get(), name)->isEnabled(), name);
    }
}

void ExportsTest::aSavedSubsetReopensWithTheSameRowsAndPanes() {
    ExportFixture f(sampleText());
    QTRY_VERIFY(f.rows() > 60);
    f.filter(kQuery);
    QVERIFY(f.rows() > 2 && f.form->messageFilter().active());
    const std::vector<ShownMessage> filtered = f.shownMessages();
    // The kept messages must differ in their top pane, so the later comparison cannot pass on
    // messages that all look alike.
    QVERIFY(filtered.front().top != filtered.back().top);

    f.answerer.file = f.folder() + "subset.log";
    f.run("FileSaveAs1");
    QVERIFY(f.answerer.boxes.empty());
    // A filtered save must hold exactly the messages the command-line find gives for the same
    // query.
    QCOMPARE(fileBytes(f.answerer.file), cli({"find", "--messages", "--query", f.log, kQuery}));

    f.form->OpenFile(f.answerer.file);
    QCOMPARE(f.form->windowTitle().contains("subset.log"), true);
    // The reopened subset shows every message with no filter, yet it must match the filtered view
    // row for row and pane for pane.
    QVERIFY(!f.form->messageFilter().active());
    QCOMPARE(f.shownMessages(), filtered);
}

void ExportsTest::cancelledWritesAndTheOpenLogLeaveFilesAsTheyWere() {
    ExportFixture f(sampleText());
    QTRY_VERIFY(f.rows() > 60);
    const QStringList before = QDir(f.folder()).entryList(QDir::Files);
    // A zero delay shows each progress window at once, so the canceller has a window to cancel for
    // both the save and the export.
    f.form->setProgressDelay(std::chrono::milliseconds(0));
    {
        ProgressCanceller canceller;
        f.answerer.file = f.folder() + "cancelled.log";
        f.run("FileSaveAs1");
        QVERIFY(canceller.cancelled > 0);
        const int bySave = canceller.cancelled;
        f.answerer.file = f.folder() + "cancelled.csv";
        f.answerer.fileType = "CSV (*.csv)";
        f.run("ExportRows");
        QVERIFY(canceller.cancelled > bySave);
    }
    QVERIFY(f.answerer.boxes.empty());
    // Neither cancelled write may leave a file behind, finished or not.
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files), before);

    // The open log, also under another name, is refused and stays as it was.
    const QByteArray logBytes = fileBytes(f.log);
    // The link gives the open log a second name, so the refusal must hold for the file itself and
    // not only for its path.
    QVERIFY(QFile::link(f.log, f.folder() + "link.log"));
    for (const QString& target : {f.log, f.folder() + "link.log"}) {
        f.answerer.boxes.clear();
        f.answerer.file = target;
        f.run("FileSaveAs1");
        QVERIFY(!f.answerer.boxes.empty());
        const ShownBox& refusal = f.answerer.boxes.back();
        QCOMPARE(refusal.icon, QMessageBox::Critical);
        QVERIFY2(refusal.text.contains("is the open log"), qPrintable(refusal.text));
        QCOMPARE(fileBytes(f.log), logBytes);
    }
    // After the refusals the list still shows every message of the log.
    QCOMPARE(f.rows(), f.form->messageFilter().messageCount());
}

void ExportsTest::aLogRewrittenWhileSavedIsSavedAsItIsNow() {
    ExportFixture f(logText(layeredMessages()));
    QTRY_COMPARE(f.rows(), 3);
    std::vector<TestMessage> rewritten = layeredMessages();
    // The rewritten log lacks the last of the three messages, so the list must fall to two rows
    // once the window sees the change.
    rewritten.pop_back();
    const QByteArray now = QByteArray::fromStdString(logText(rewritten));
    f.form->setProgressDelay(std::chrono::milliseconds(0));
    RewriteOnProgress rewrite(f.log, now);
    f.answerer.file = f.folder() + "now.log";
    f.run("FileSaveAs1");
    QVERIFY(rewrite.written);
    QTRY_COMPARE(f.rows(), 2);
    // The saved file must hold the log as rewritten, not as it was when the save began.
    QTRY_COMPARE(fileBytes(f.answerer.file), now);
    QVERIFY(f.answerer.boxes.empty());
}

// Another program rewrites the open log while the rows are exported or copied: the write is
// done again on the log as it is then, whole, and says so; when the user does not wait for the
// log to be still, nothing is kept and the older file stays.
void ExportsTest::rowsWrittenWhileTheLogIsRewrittenAreOfOneVersion() {
    struct Change {
        const char* name;
        std::vector<TestMessage> messages;
    };
    std::vector<TestMessage> sameSize = layeredMessages();
    // One summary character is swapped between '1' and '2', so the log changes while keeping its
    // size.
    sameSize[1].summary[1] = sameSize[1].summary[1] == '1' ? '2' : '1';
    // Longer with earlier bytes changed: a log that only grew is no change for a write.
    std::vector<TestMessage> longer = sameSize;
    longer.push_back(layeredMessages()[0]);
    longer.push_back(layeredMessages()[1]);
    std::vector<TestMessage> shorter = layeredMessages();
    shorter.pop_back();
    const Change changes[] = {{"same size", sameSize}, {"longer", longer}, {"shorter", shorter}};
    struct Write {
        const char* command;
        QString file;
        QString fileType;
        void (*writer)(const veltrace::LogIndex&, std::span<const std::uint32_t>,
                       const veltrace::ByteSink&, const veltrace::SearchProgress&);
        QString done;
    };
    const Write writes[] = {
        {"ExportRows", "rows.csv", "CSV (*.csv)", veltrace::writeRowsCsv, "exported to rows.csv"},
        {"ExportRows", "rows.txt", "Fixed-width rows (*.txt)", veltrace::writeFixedRows,
         "exported to rows.txt"},
        {"CopyShownRows", {}, {}, veltrace::writeFixedRows, "copied to the clipboard"},
    };
    const QByteArray older = "the rows of yesterday\n";
    for (const Change& change : changes) {
        for (const Write& write : writes) {
            // Each change is met by each write, once waiting for the log to be still and once
            // cancelling that wait: eighteen runs, each with a new window.
            for (const bool waited : {true, false}) {
                const QString name =
                    QString("%1, %2 %3, %4")
                        .arg(QString(change.name), QString(write.command), write.file)
                        .arg(waited ? "waited" : "not waited");
                ExportFixture f(logText(layeredMessages()));
                QTRY_COMPARE(f.rows(), 3);
                const QString target = f.folder() + write.file;
                if (!write.file.isEmpty()) {
                    // Replacing the older file is no question here.
                    child<QFileDialog>(f.form, "ExportDialog1")
                        ->setOption(QFileDialog::DontConfirmOverwrite);
                    QFile file(target);
                    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
                }
                // The clipboard also starts with the older text, so a cancelled copy can be shown
                // to have left it alone.
                QGuiApplication::clipboard()->setText(older);
                f.form->setProgressDelay(std::chrono::milliseconds(0));
                const QByteArray now = QByteArray::fromStdString(logText(change.messages));
                RewriteOnProgress rewrite(f.log, now);
                // CancelTheWait exists only in runs that do not wait. Leaving the loop body ends
                // it and removes its event filter before the next run.
                std::optional<CancelTheWait> cancelTheWait;
                if (!waited) {
                    cancelTheWait.emplace();
                }
                f.answerer.file = target;
                f.answerer.fileType = write.fileType;
                f.run(write.command);
                QVERIFY2(rewrite.written, qPrintable(name));
                // The window must reload the rewritten log, so the list ends with as many rows as
                // the new version has messages.
                QTRY_COMPARE(static_cast<std::size_t>(f.rows()), change.messages.size());
                auto* status = child<QStatusBar>(f.form, "StatusBar");
                const QString said = "The log changed on disk while it was written; ";
                if (waited) {
                    // The expected bytes come from the log on disk now, the version the repeated
                    // write must use.
                    const std::string expected = writtenFrom(f.log, write.writer);
                    const QString written = said + QString("%1 rows of the log as last changed at ")
                                                       .arg(change.messages.size());
                    QTRY_VERIFY2(status->currentMessage().startsWith(written),
                                 qPrintable(name + ": " + status->currentMessage()));
                    QVERIFY2(status->currentMessage().endsWith(write.done), qPrintable(name));
                    if (write.file.isEmpty()) {
                        QCOMPARE(QGuiApplication::clipboard()->text(),
                                 QString::fromLatin1(expected));
                    } else {
                        QCOMPARE(fileBytes(target).toStdString(), expected);
                    }
                } else {
                    QTRY_VERIFY2(cancelTheWait->cancelled, qPrintable(name));
                    QCOMPARE(status->currentMessage(), said + "nothing was " + write.done);
                    QCOMPARE(write.file.isEmpty() ? QGuiApplication::clipboard()->text().toLatin1()
                                                  : fileBytes(target),
                             older);
                }
                // No file whose name starts with a dot may be left in the folder once a command
                // ends, whether it waited or not.
                QCOMPARE(QDir(f.folder()).entryList({".*"}, QDir::Files | QDir::Hidden),
                         QStringList());
                QVERIFY2(f.answerer.boxes.empty(), qPrintable(name));
            }
        }
    }
}

void ExportsTest::exportedRowsAreTheShownRows() {
    ExportFixture f(sampleText());
    QTRY_VERIFY(f.rows() > 60);
    f.filter(kQuery);
    const std::vector<std::uint32_t> shown = f.shownNumbers();

    // The name is typed without an extension but read back as rows.csv, so the chosen CSV type
    // supplies the suffix.
    f.answerer.file = f.folder() + "rows";
    f.answerer.fileType = "CSV (*.csv)";
    f.run("ExportRows");
    const veltrace::LogIndex source = veltrace::LogIndex::load(f.log.toStdString());
    std::string csv;
    veltrace::writeRowsCsv(source, shown, [&csv](std::string_view bytes) { csv += bytes; });
    QCOMPARE(fileBytes(f.folder() + "rows.csv").toStdString(), csv);

    f.answerer.file = f.folder() + "rows.txt";
    f.answerer.fileType = "Fixed-width rows (*.txt)";
    f.run("ExportRows");
    // The command line prints one row per message, so line n is the row of message n counted from
    // 0.
    const QList<QByteArray> allRows = cli({"rows", f.log}).split('\n');
    QByteArray fixed;
    for (const std::uint32_t message : shown) {
        fixed += allRows[static_cast<qsizetype>(message)] + '\n';
    }
    QCOMPARE(fileBytes(f.folder() + "rows.txt"), fixed);
    QVERIFY(f.answerer.boxes.empty());
}

void ExportsTest::exportedRowsCarryTheShownDeltaColumn() {
    ExportFixture f(logText(layeredMessages()));
    QTRY_COMPARE(f.rows(), 3);
    child<QAction>(f.form, "ShowTimeDelta")->trigger();
    // Message 1 becomes the time reference, so its row ends in "ref" and the next row ends in its
    // offset, 0.001.
    f.list->setCurrentIndex(f.list->model()->index(1, 0));
    child<QAction>(f.form, "SetTimeReference")->trigger();
    QStringList shown;
    for (int row = 0; row < f.rows(); ++row) {
        shown << f.list->model()->index(row, 0).data().toString();
    }
    QVERIFY2(shown[1].endsWith(" ref") && shown[2].endsWith(" 0.001"), qPrintable(shown[2]));

    f.answerer.file = f.folder() + "rows.txt";
    f.answerer.fileType = "Fixed-width rows (*.txt)";
    f.run("ExportRows");
    QCOMPARE(fileBytes(f.folder() + "rows.txt"), (shown.join('\n') + '\n').toLatin1());

    f.answerer.file = f.folder() + "rows.csv";
    f.answerer.fileType = "CSV (*.csv)";
    f.run("ExportRows");
    const QStringList lines = QString::fromUtf8(fileBytes(f.folder() + "rows.csv")).split("\r\n");
    QCOMPARE(lines.size(), 5);  // a heading, three rows and the end of the last line
    QVERIFY2(lines[0].endsWith(",m5,delta_ref_s"), qPrintable(lines[0]));
    for (int row = 0; row < 3; ++row) {
        // The delta is whatever follows the fixed row width, trimmed. For example, a row ending in
        // " 0.001" must give a CSV line ending in ",0.001".
        const QString delta = shown[row].mid(static_cast<int>(veltrace::kRowWidth)).trimmed();
        QVERIFY2(lines[row + 1].endsWith(',' + delta), qPrintable(lines[row + 1]));
    }
    QVERIFY(f.answerer.boxes.empty());
}

void ExportsTest::copiesPutTheMessageAndTheRowsOnTheClipboard() {
    std::vector<TestMessage> messages = layeredMessages();
    // The added line holds a byte above 127, which must reach the clipboard as the same Latin-1
    // character.
    messages[2].content.push_back("  Display | caf\xe9");
    ExportFixture f(logText(messages));
    QTRY_COMPARE(f.rows(), 3);
    f.list->setCurrentIndex(f.list->model()->index(2, 0));
    f.run("CopyMessage");
    // A copied message is its two header lines, its summary and its content lines, each ending in
    // a newline, followed by one more empty line.
    QString expected =
        "=BITM=== Record\n          Frame\n" + QString::fromLatin1(messages[2].summary) + '\n';
    for (const std::string& line : messages[2].content) {
        expected += QString::fromLatin1(line) + '\n';
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), expected + '\n');
    QVERIFY(expected.contains(QString("caf") + QChar(0xe9)));

    // This filter keeps messages 0 and 2, so the copied rows are the command-line rows at those
    // numbers.
    f.filter("msg:SETUP OR msg:ALERTING");
    QCOMPARE(f.rows(), 2);
    f.run("CopyShownRows");
    const QList<QByteArray> allRows = cli({"rows", f.log}).split('\n');
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromLatin1(allRows[0] + '\n' + allRows[2] + '\n'));
    QVERIFY(f.answerer.boxes.empty());
}

void ExportsTest::copyingManyRowsAsksFirst() {
    const std::size_t count = 100'001;
    std::string text = "K1205 test log\n";
    // Every message is the same one-line record, so the log holds 100001 messages and the list as
    // many rows.
    for (std::size_t i = 0; i < count; ++i) {
        text += "=BITM=== Record\n          Frame\n 12:00:00.001  TE  64  0  1  LAPD  RR  x\n";
    }
    ExportFixture f(text);
    QTRY_COMPARE(static_cast<std::size_t>(f.rows()), count);
    QGuiApplication::clipboard()->setText("before");
    // Answering No to the question must leave the clipboard as it was.
    f.answerer.answer_ = QMessageBox::No;
    f.run("CopyShownRows");
    QCOMPARE(f.answerer.boxes.size(), std::size_t{1});
    QCOMPARE(f.answerer.boxes[0].text, QString("Copy 100001 rows?"));
    QCOMPARE(f.answerer.boxes[0].icon, QMessageBox::Question);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));

    f.answerer.answer_ = QMessageBox::Yes;
    f.run("CopyShownRows");
    QCOMPARE(f.answerer.boxes.size(), std::size_t{2});
    const QString copied = QGuiApplication::clipboard()->text();
    // Answered Yes, the copy holds every row, each ending in a newline.
    QCOMPARE(copied.count('\n'), static_cast<qsizetype>(count));
    QVERIFY(copied.startsWith(f.list->model()->index(0, 0).data().toString()));
}

QTEST_MAIN(ExportsTest)
#include "exports_test.moc"
