#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "app_test_support.h"

using namespace veltrace::testing;

// The built program as a user starts it, with the benchmark's timing switched on: it opens the
// log of its command line, shows the first message, reports when, and ends by itself.
class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void timedStartShowsTheFirstMessageAndEnds_data();
    void timedStartShowsTheFirstMessageAndEnds();
};

void ProgramTest::timedStartShowsTheFirstMessageAndEnds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    // The shell split the name at its blank; the program joins the words again.
    QTest::newRow("blank in the name") << "my trace.log" << false;
    // Words that Qt would take as its own options are parts of the name all the same.
    QTest::newRow("words of Qt's options") << "-reverse -style trace.log" << true;
}

void ProgramTest::timedStartShowsTheFirstMessageAndEnds() {
    QFETCH(QString, name);
    QFETCH(bool, relative);
    AppFixture fixture;
    const QString log = fixture.writeLog(name.toStdString(), logText(layeredMessages()));
    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELTRACE_OPEN_TIMING", "1");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The program remembers its logs; the user's own settings stay out of the test.
    environment.insert("XDG_CONFIG_HOME", fixture.programFolder() + "config");
    viewer.setProcessEnvironment(environment);
    viewer.setWorkingDirectory(QFileInfo(log).absolutePath());
    viewer.start(VELTRACE_VIEWER_PATH,
                 (relative ? name : QFileInfo(log).absoluteFilePath()).split(' '));
    const bool ended = viewer.waitForFinished(60000);
    if (!ended) {
        viewer.kill();
        viewer.waitForFinished();
    }
    QVERIFY(ended);
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(viewer.readAllStandardError());
    QVERIFY2(errors.contains(QRegularExpression("^first message shown after \\d+ ms$",
                                                QRegularExpression::MultilineOption)),
             qPrintable(errors));
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
