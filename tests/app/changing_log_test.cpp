#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest>
#include <cstdio>
#include <functional>

#include "app/log_watcher.h"
#include "app_test_support.h"
#include "flow/form_flow.h"
#include "gui/message_filter.h"

using namespace veltrace::testing;

namespace {

// Message k of a generated log: its time is k milliseconds after 10:00, every third one carries
// layer 3, and the one numbered needle says so.
TestMessage generatedMessage(int k, int needle) {
    char time[32];
    std::snprintf(time, sizeof time, "10:%02d:%02d.%03d", k / 60000, k / 1000 % 60, k % 1000);
    const std::string protocols = k % 3 == 0 ? "LAPD  I  Q.931  SETUP  x" : "LAPD  RR  x";
    TestMessage message{
        " " + std::string(time) + "  TE  64  0  1  " + protocols,
        {"LAPD      Q.921 data link (=command)", "  SAPI    | " + std::to_string(k)}};
    if (k == needle) {
        message.content.push_back("  Note    | needle");
    }
    return message;
}

std::vector<TestMessage> generatedMessages(int first, int last, int needle) {
    std::vector<TestMessage> messages;
    for (int k = first; k < last; ++k) {
        messages.push_back(generatedMessage(k, needle));
    }
    return messages;
}

// The log's text without its header line, to be appended.
std::string withoutHeader(const std::string& text) {
    return text.substr(text.find('\n') + 1);
}

std::size_t layer3Count(int messages) {
    return static_cast<std::size_t>((messages + 2) / 3);
}

// What another process does to the open log while the viewer works on it.
enum class Change { Growth, Truncation, Replacement };

QString changeName(Change change) {
    switch (change) {
        case Change::Growth:
            return "growth";
        case Change::Truncation:
            return "truncation";
        case Change::Replacement:
            return "replacement";
    }
    return {};
}

// Runs action once, when the progress window of a search opens: the search has read its first
// block and goes on with the event loop running.
class WhenProgressShows : public QObject {
public:
    explicit WhenProgressShows(std::function<void()> action) : action_(std::move(action)) {
        qApp->installEventFilter(this);
    }
    ~WhenProgressShows() override { qApp->removeEventFilter(this); }
    bool ran() const { return !action_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (action_ && event->type() == QEvent::Show && watched->objectName() == "LoadProgress" &&
            qobject_cast<QProgressDialog*>(watched) != nullptr) {
            std::exchange(action_, {})();
        }
        return false;
    }

private:
    std::function<void()> action_;
};

// A log of 6000 messages (about 1 MB, several search blocks) with "needle" in message 2500; the
// growth adds 100 messages with "needle" in message 6050; the truncation cuts it after message
// 1200; the replacement is a log of 3000 messages with "needle" in message 100.
class ChangingLogFixture {
public:
    static constexpr int kMessages = 6000;
    static constexpr int kNeedle = 2500;
    static constexpr int kGrownMessages = 6100;
    static constexpr int kGrownNeedle = 6050;
    static constexpr int kKeptMessages = 1200;
    static constexpr int kOtherMessages = 3000;
    static constexpr int kOtherNeedle = 100;

    ChangingLogFixture()
        : text_(logText(generatedMessages(0, kMessages, kNeedle))),
          log(fixture.writeLog("open.log", text_)),
          growth_(fixture.writeLog("growth.log", withoutHeader(logText(generatedMessages(
                                                     kMessages, kGrownMessages, kGrownNeedle))))),
          other_(fixture.writeLog("other.log",
                                  logText(generatedMessages(0, kOtherMessages, kOtherNeedle)))),
          windows(fixture.start()),
          form(windows->formLog.get()),
          list(child<QListView>(form, "ListBox1")) {
        form->OpenFile(log);
        form->setProgressDelay(std::chrono::milliseconds(0));
    }

    // Another process changes the log, and waits until it has.
    void change(Change kind) const {
        const std::string kept = logText(generatedMessages(0, kKeptMessages, kNeedle));
        const QString command = kind == Change::Growth ? QString("cat \"$1\" >> \"$0\"")
                                : kind == Change::Truncation
                                    ? QString("truncate -s %1 \"$0\"").arg(kept.size())
                                    : QString("cp \"$2\" \"$0.new\" && mv \"$0.new\" \"$0\"");
        QProcess shell;
        shell.start("sh", {"-c", command, log, growth_, other_});
        QVERIFY(shell.waitForFinished(20000));
        QCOMPARE(shell.exitCode(), 0);
    }
    // The change is looked for now, as the once-a-second look would.
    void lookForChange() const { emit form->findChild<LogWatcher*>()->mayHaveChanged(); }

    static int messagesAfter(Change kind) {
        switch (kind) {
            case Change::Growth:
                return kGrownMessages;
            case Change::Truncation:
                return kKeptMessages;
            case Change::Replacement:
                return kOtherMessages;
        }
        return 0;
    }

    int selectedRow() const {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // The list shows the log as another process left it.
    void waitForTheChangedLog(Change kind) const {
        QTRY_COMPARE_WITH_TIMEOUT(form->messageFilter().messageCount(),
                                  static_cast<std::size_t>(messagesAfter(kind)), 10000);
    }
    // No error was reported; the names of the boxes shown.
    QStringList boxesShown() const {
        QStringList names;
        for (const ShownBox& box : answerer.boxes()) {
            names << box.objectName;
        }
        return names;
    }

    AppFixture fixture;

private:
    std::string text_;

public:
    const QString log;

private:
    const QString growth_;
    const QString other_;

public:
    QString typed;
    ModalAnswerer answerer{[this](QWidget* modal) {
        if (auto* box = qobject_cast<QInputDialog*>(modal)) {
            box->setTextValue(typed);
            box->accept();
        }
    }};
    std::unique_ptr<Windows> windows;
    TFormLog* form;
    QListView* list;
};

const Change kChanges[] = {Change::Growth, Change::Truncation, Change::Replacement};

}  // namespace

// Find, Filter, Go to by time and the message flow's "Hide layer 2 only" while another process
// appends to the log, cuts it short or replaces it: no crash, no error, and in the end the
// answer for the log as it is on disk.
class ChangingLogTest : public QObject {
    Q_OBJECT
private slots:
    void findRacingAChange();
    void filterRacingAChange();
    void goToTimeRacingAChange();
    void hideLayer2RacingAChange();
};

void ChangingLogTest::findRacingAChange() {
    for (const Change kind : kChanges) {
        ChangingLogFixture f;
        const QString name = changeName(kind);
        child<QLineEdit>(child<QDialog>(f.form, "FindDialog1"), "FindText")->setText("needle");
        WhenProgressShows during([&] {
            f.change(kind);
            f.lookForChange();
        });
        child<QAction>(f.form, "FindNext1")->trigger();
        QVERIFY2(during.ran(), qPrintable(name));
        f.waitForTheChangedLog(kind);
        switch (kind) {
            case Change::Growth:
            case Change::Replacement:
                // Found in the log as it was read; the reload keeps the message number.
                QTRY_COMPARE(f.selectedRow(), ChangingLogFixture::kNeedle);
                QCOMPARE(f.boxesShown(), QStringList());
                break;
            case Change::Truncation:
                // Cut under the search: searched again in what is left, which holds no match.
                QTRY_COMPARE(f.boxesShown(), QStringList({"FindNotFound"}));
                QCOMPARE(child<QStatusBar>(f.form, "StatusBar")->currentMessage(),
                         QString("The log changed on disk while it was searched; it was reloaded "
                                 "and searched again"));
                break;
        }
    }
}

void ChangingLogTest::filterRacingAChange() {
    for (const Change kind : kChanges) {
        ChangingLogFixture f;
        const QString name = changeName(kind);
        WhenProgressShows during([&] {
            f.change(kind);
            f.lookForChange();
        });
        child<QRadioButton>(f.form, "FilterPlainText")->setChecked(true);
        child<QAction>(f.form, "FilterMessages1")->trigger();
        auto* filterText = child<QLineEdit>(f.form, "FilterText");
        filterText->setText("needle");
        QTest::keyClick(filterText, Qt::Key_Return);
        QVERIFY2(during.ran(), qPrintable(name));
        f.waitForTheChangedLog(kind);
        const MessageFilter& filter = f.form->messageFilter();
        QTRY_VERIFY(filter.active());
        std::vector<std::size_t> shown;
        for (std::size_t row = 0; row < filter.count(); ++row) {
            shown.push_back(filter.messageAt(row));
        }
        const std::vector<std::size_t> expected =
            kind == Change::Growth ? std::vector<std::size_t>{ChangingLogFixture::kNeedle,
                                                              ChangingLogFixture::kGrownNeedle}
            : kind == Change::Truncation
                ? std::vector<std::size_t>{}
                : std::vector<std::size_t>{ChangingLogFixture::kOtherNeedle};
        QVERIFY2(shown == expected, qPrintable(name));
        QCOMPARE(f.list->model()->rowCount(), static_cast<int>(expected.size()));
        QCOMPARE(f.boxesShown(), QStringList());
    }
}

void ChangingLogTest::goToTimeRacingAChange() {
    for (const Change kind : kChanges) {
        ChangingLogFixture f;
        const QString name = changeName(kind);
        // The change comes while the log is read for the time.
        f.typed = "10:00:02.5";
        WhenProgressShows during([&] {
            f.change(kind);
            f.lookForChange();
        });
        child<QAction>(f.form, "GoTo1")->trigger();
        QVERIFY2(during.ran(), qPrintable(name));
        f.waitForTheChangedLog(kind);
        if (kind == Change::Truncation) {
            // Read again, the log ends before that time.
            QTRY_COMPARE(f.boxesShown(), QStringList({"GoToMissing"}));
        } else {
            QTRY_COMPARE(f.selectedRow(), ChangingLogFixture::kNeedle);
            QCOMPARE(f.boxesShown(), QStringList());
        }
        QVERIFY2(!child<QLabel>(f.form, "MessagePosition")->text().isEmpty(), qPrintable(name));
    }
}

void ChangingLogTest::hideLayer2RacingAChange() {
    for (const Change kind : kChanges) {
        ChangingLogFixture f;
        const QString name = changeName(kind);
        auto* flow = child<TFormFlow>(f.form, "FormFlow");
        child<QAction>(f.form, "showFlow")->trigger();
        QTRY_VERIFY(flow->chartRows() != nullptr &&
                    flow->chartRows()->rowCount() == ChangingLogFixture::kMessages);
        // The change comes while the chart reads every row.
        WhenProgressShows during([&] {
            f.change(kind);
            f.lookForChange();
        });
        child<QAction>(flow, "mnuHideLayer2")->trigger();
        QTRY_VERIFY2(during.ran(), qPrintable(name));
        f.waitForTheChangedLog(kind);
        QTRY_COMPARE_WITH_TIMEOUT(flow->chartRows() == nullptr ? 0 : flow->chartRows()->rowCount(),
                                  layer3Count(ChangingLogFixture::messagesAfter(kind)), 10000);
        QCOMPARE(f.boxesShown(), QStringList());
    }
}

QTEST_MAIN(ChangingLogTest)
#include "changing_log_test.moc"
