#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "app/program_options.h"
#include "app_test_support.h"

using namespace veltrace::testing;

// The built program as a user starts it, with the benchmark's timing switched on: it opens the
// log of its command line, shows the first message, reports when, and ends by itself.
class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void timedStartShowsTheFirstMessageAndEnds_data();
    void timedStartShowsTheFirstMessageAndEnds();
    void optionsAnswerOnTheTerminal_data();
    void optionsAnswerOnTheTerminal();
    void wordsThatNameALog();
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

void ProgramTest::optionsAnswerOnTheTerminal_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");
    const QString usage = "^Usage: veltrace \\[LOG\\]\n(.|\n)*--version(.|\n)*\n$";
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << "^$";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "^veltrace \\d+\\.\\d+\n$"
                             << "^$";
    QTest::newRow("unknown option")
        << QStringList{"--hlep"} << 2 << "^$"
        << "^veltrace: unknown option --hlep\nUsage: veltrace \\[LOG\\]\n";
}

// The answers need no display: started without one, the program must not try to open a window.
void ProgramTest::optionsAnswerOnTheTerminal() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);
    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(display);
    }
    viewer.setProcessEnvironment(environment);
    viewer.start(VELTRACE_VIEWER_PATH, arguments);
    QVERIFY(viewer.waitForFinished(60000));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), exitCode);
    const QString output = QString::fromLocal8Bit(viewer.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(viewer.readAllStandardError());
    QVERIFY2(output.contains(QRegularExpression(standardOutput)), qPrintable(output));
    QVERIFY2(errors.contains(QRegularExpression(standardError)), qPrintable(errors));
}

void ProgramTest::wordsThatNameALog() {
    using Words = std::vector<std::string>;
    const struct {
        Words words;
        Words named;
    } cases[] = {
        {{}, {}},
        {{"-reverse", "trace.log"}, {"-reverse", "trace.log"}},
        {{"--", "--odd name.log"}, {"--odd name.log"}},
        {{"trace.log", "--help"}, {"trace.log", "--help"}},
    };
    for (const auto& c : cases) {
        const ProgramRequest request = programRequest(c.words);
        QCOMPARE(request.kind, ProgramRequest::Kind::OpenWindow);
        QCOMPARE(request.words, c.named);
    }
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
