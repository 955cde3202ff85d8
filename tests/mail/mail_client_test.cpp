/*
 * Checks how MailClient hands a mail body to xdg-email and how sendMailWithBody reports a failed
 * send. StandIns puts recording xdg-email programs in place: calls() gives the argument list of
 * each call, and the second argument to addRecorder sets the exit status. MessageBoxCatcher
 * records the dialogs shown. The tests also fix that a client looks xdg-email up once and keeps
 * the answer, found or missing.
 */
#include <QScreen>
#include <QTest>

#include "app/mail_client.h"
#include "app/mail_send.h"
#include "message_box_catcher.h"
#include "stand_ins.h"

using veltrace::testing::MessageBoxCatcher;
using veltrace::testing::StandIns;

class MailClientTest : public QObject {
    Q_OBJECT
private slots:
    void handsTheBodyOverAsOneArgument_data();
    void handsTheBodyOverAsOneArgument();
    void nonZeroExitStatusIsAFailure();
    void aMissingClientStaysMissingForTheRun();
    void aFoundClientIsKeptForTheRun();
    void failedSendShowsTheErrorDialog();
};

// A body with quotes, shell syntax, an option-like start and blank lines must reach xdg-email
// unchanged as the one value after --body; an empty body gives a call with no arguments.
void MailClientTest::handsTheBodyOverAsOneArgument_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("arguments");
    const QString tricky = "--to=x@example.org 'q' \"r\" $(touch p); `id`\n\nlast\n";
    QTest::newRow("lines") << tricky << QStringList{"--body", tricky};
    // xdg-email refuses an empty --body; a mail without one has the empty body.
    QTest::newRow("empty") << "" << QStringList{};
}

void MailClientTest::handsTheBodyOverAsOneArgument() {
    QFETCH(QString, body);
    QFETCH(QStringList, arguments);
    StandIns standIns;
    standIns.addRecorder("xdg-email");
    MailClient client;
    QVERIFY(client.send(body));
    QCOMPARE(standIns.calls("xdg-email"), QList<QStringList>{arguments});
}

void MailClientTest::nonZeroExitStatusIsAFailure() {
    StandIns standIns;
    standIns.addRecorder("xdg-email", 3);
    MailClient client;
    QVERIFY(!client.send("body\n"));
    QCOMPARE(standIns.calls("xdg-email").size(), 1);
}

// With system programs hidden, the first send finds no client; a recorder added afterwards is
// never called, because the missing result is kept.
void MailClientTest::aMissingClientStaysMissingForTheRun() {
    StandIns standIns;
    standIns.hideSystemPrograms();
    MailClient client;
    QVERIFY(!client.send("body\n"));
    standIns.addRecorder("xdg-email");
    QVERIFY(!client.send("body\n"));
    QVERIFY(standIns.calls("xdg-email").isEmpty());
}

void MailClientTest::aFoundClientIsKeptForTheRun() {
    StandIns standIns;
    standIns.addRecorder("xdg-email");
    MailClient client;
    QVERIFY(client.send("first\n"));
    StandIns later;  // now a failing xdg-email comes first on PATH
    later.addRecorder("xdg-email", 1);
    // The second send still goes to the recorder found first, so both bodies are in its calls and
    // the failing one is never run.
    QVERIFY(client.send("second\n"));
    QCOMPARE(standIns.calls("xdg-email"),
             (QList<QStringList>{{"--body", "first\n"}, {"--body", "second\n"}}));
    QVERIFY(later.calls("xdg-email").isEmpty());
}

// The one process-wide client is looked up here first, so this is the only test through it.
void MailClientTest::failedSendShowsTheErrorDialog() {
    StandIns standIns;
    standIns.addRecorder("xdg-email", 1);
    QWidget owner;
    owner.setGeometry(10, 10, 200, 150);
    owner.show();
    MessageBoxCatcher catcher;

    sendMailWithBody("text\n", &owner);
    QCOMPARE(catcher.shown().size(), 1);
    const MessageBoxCatcher::Shown& shown = catcher.shown().first();
    QCOMPARE(shown.objectName, QString("MailError"));
    QCOMPARE(shown.title, QString("Fehler"));
    QCOMPARE(shown.text, QString("Error while sending Mail"));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QVERIFY(shown.hadOk);
    // The error dialog is centred on the free area of the owner's screen, not on the small owner
    // window.
    QCOMPARE(shown.geometry.center(), owner.screen()->availableGeometry().center());

    standIns.addRecorder("xdg-email", 0);  // the same program, now succeeding
    sendMailWithBody("text\n", &owner);
    // Once the same recorder exits with 0, no second dialog appears and both sends reach it.
    QCOMPARE(catcher.shown().size(), 1);
    QCOMPARE(standIns.calls("xdg-email").size(), 2);
}

QTEST_MAIN(MailClientTest)
#include "mail_client_test.moc"
