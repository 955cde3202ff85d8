/*
 * Tests how the guard holds back file-change notices and open requests while work or a load runs,
 * and lets them through afterwards. GuardHost wires the guard's three callbacks to a call log, so
 * each test checks what the guard asked for and in what order. Held requests are delivered through
 * the event loop after the work ends, so the tests process events before comparing. Work that
 * throws FileChanged makes the guard act on a failed read, and if that act returns true, it also
 * runs the again callback and reports that the work ran again.
 */
#include <QWidget>
#include <QtTest>
#include <stdexcept>

#include "app/log_work_guard.h"
#include "log/index/log_index.h"

// Records what the guard asks of the window, and in which order.
struct GuardHost {
    QWidget window;
    QStringList calls;
    // Returned by actOnChange as the answer to the reload; the rerun test sets it false to see the
    // work not run again.
    bool reloadAccepted = true;
    LogWorkGuard guard{&window,
                       {.actOnChange =
                            [this](bool readFailed) {
                                calls << (readFailed ? "act on a failed read" : "act on a change");
                                return reloadAccepted;
                            },
                        .open = [this](const QString& path) { calls << "open " + path; },
                        .ranAgain = [this] { calls << "tell it ran again"; }}};

    // Runs work that the event loop interrupts, as a progress window does.
    bool runWork(const std::function<void()>& during, bool changeUnder = false) {
        return guard.run(
            [&] {
                during();
                QCoreApplication::processEvents();
                // Logged before the throw, so the order shows the change was handled only after
                // the work ended.
                calls << "work ends";
                if (changeUnder) {
                    throw veltrace::FileChanged("changed");
                }
            },
            [this] { calls << "work again"; });
    }
};

class LogWorkGuardTest : public QObject {
    Q_OBJECT
private slots:
    void whatComesDuringWorkWaitsForItsEnd();
    void workThatFindsTheFileChangedRunsAgainOnTheLogReadAnew();
    void aLoadHoldsBackChangesAndOpens();
    void workThatFailsOtherwiseStillLetsWaitingChangesThrough();
};

void LogWorkGuardTest::whatComesDuringWorkWaitsForItsEnd() {
    GuardHost host;
    // When idle, openLater returns false and queues nothing, so the caller opens the file itself.
    QVERIFY(!host.guard.openLater("idle.log"));
    // An idle change notice is acted on at once, without waiting for the event loop.
    host.guard.changeNoticed(false);
    QCOMPARE(host.calls, QStringList{"act on a change"});
    host.calls.clear();

    QVERIFY(host.runWork([&] {
        host.guard.changeNoticed(false);
        host.guard.changeNoticed(true);
        // Two notices during work collapse into one act, and the failed read wins over the plain
        // change.
        QVERIFY(host.guard.openLater("other.log"));
    }));
    QCOMPARE(host.calls, QStringList{"work ends"});
    // Held requests arrive from the event loop after the work ends, the open before the change.
    QCoreApplication::processEvents();
    QCOMPARE(host.calls, (QStringList{"work ends", "open other.log", "act on a failed read"}));
}

void LogWorkGuardTest::workThatFindsTheFileChangedRunsAgainOnTheLogReadAnew() {
    struct Case {
        bool reloadAccepted;
        QStringList calls;
    };
    const Case cases[] = {
        {true, {"work ends", "act on a failed read", "work again", "tell it ran again"}},
        // The user kept the earlier version: the work is not run on it again.
        {false, {"work ends", "act on a failed read"}},
    };
    for (const Case& c : cases) {
        GuardHost host;
        host.reloadAccepted = c.reloadAccepted;
        // run returns false when the work ended on a file change.
        QVERIFY(!host.runWork([] {}, true));
        QCoreApplication::processEvents();
        QCOMPARE(host.calls, c.calls);
    }
}

void LogWorkGuardTest::aLoadHoldsBackChangesAndOpens() {
    GuardHost host;
    {
        // Loading marks the guard busy for its scope, just as running work does.
        const LogWorkGuard::Loading loading(host.guard);
        QVERIFY(host.guard.busy());
        host.guard.changeNoticed(false);
        QVERIFY(host.guard.openLater("next.log"));
        QCoreApplication::processEvents();
        // Nothing is delivered while loading, even with events processed.
        QVERIFY(host.calls.isEmpty());
    }
    QVERIFY(!host.guard.busy());
    // After the load, the test calls lookAtWaiting to let the held requests through; they arrive
    // through the event loop, the open first.
    host.guard.lookAtWaiting();
    QCoreApplication::processEvents();
    QCOMPARE(host.calls, (QStringList{"open next.log", "act on a change"}));
}

void LogWorkGuardTest::workThatFailsOtherwiseStillLetsWaitingChangesThrough() {
    GuardHost host;
    // An exception other than FileChanged passes out of run unchanged; the again callback is empty
    // here.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, host.guard.run(
                                                     [&] {
                                                         host.guard.changeNoticed(false);
                                                         throw std::runtime_error("broken");
                                                     },
                                                     {}));
    // After the throw the guard is no longer busy, and the notice held during the work is still
    // acted on once events run.
    QVERIFY(!host.guard.busy());
    QCoreApplication::processEvents();
    QCOMPARE(host.calls, QStringList{"act on a change"});
}

QTEST_MAIN(LogWorkGuardTest)
#include "log_work_guard_test.moc"
