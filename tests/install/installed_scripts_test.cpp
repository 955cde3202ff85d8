// Started by install_test.sh with the installed tree and a fresh home: the script dialog of the
// installed program lists the user's own scripts and runs one over the sample log.
#include <QDir>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include "app/startup.h"

// Drives the installed program's windows through createWindows, with the program folder and sample
// log read from the environment.
class InstalledScriptsTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheUsersScriptsAndRunsOne();
};

void InstalledScriptsTest::listsTheUsersScriptsAndRunsOne() {
    const QString programFolder = qEnvironmentVariable("VELTRACE_INSTALLED_PROGRAM");
    const QString sample = qEnvironmentVariable("VELTRACE_SAMPLE_LOG");
    QVERIFY(!programFolder.isEmpty() && !sample.isEmpty());
    // The user's own script folder; the check below fails the test unless the standard data
    // location lies under the home folder, so the later file check looks in the user's space.
    const QString own =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/veltrace/awk";
    QVERIFY2(own.startsWith(QDir::homePath()), qPrintable(own));

    auto windows = createWindows(programFolder, {});
    windows->formLog->show();
    windows->formLog->OpenFile(sample);
    auto* list = windows->formAwkSelect->findChild<QListWidget*>("FileListBox1");
    // The list must hold exactly these five names in this order, so an extra or missing script
    // fails the comparison.
    QStringList listed;
    for (int i = 0; i < list->count(); ++i) {
        listed << list->item(i)->text();
    }
    QCOMPARE(listed, QStringList({"call_durations.awk", "calls.awk", "layer2_errors.awk",
                                  "messages.awk", "tei.awk"}));

    windows->formAwkSelect->selectScript("messages.awk");
    windows->formAwkSelect->show();
    windows->formAwkSelect->findChild<QPushButton*>("btnRunAwk")->click();
    // After the run, the helper batch file must exist in the user's script folder, and more than
    // ten result rows show that the script read the sample log.
    QVERIFY(QFile::exists(own + "/a_w_k.bat"));
    QVERIFY(windows->formAwkResult->isVisible());
    const auto* lines = windows->formAwkResult->findChild<QListView*>("ListBox1")->model();
    QVERIFY(lines->rowCount() > 10);
    QVERIFY(!QFile::exists(programFolder + "a_w_k.bat"));
}

QTEST_MAIN(InstalledScriptsTest)
#include "installed_scripts_test.moc"
