/*
 * Drives the script dialog TFormAwkSelect with its result window TFormAwkResult. It covers finding
 * and listing a script folder, writing new scripts from a template, opening files through
 * xdg-open, and running a script through the batch file a_w_k.bat and gawk into an output in a
 * per-user temporary folder. initTestCase points TMPDIR at a folder of its own for the whole run.
 * init and cleanup wrap each test in a ModalWatchdog and put back the current folder, which the
 * dialog changes. Each modal box a click opens is answered by a ModalAnswer made before that
 * click, and RecordingOpener takes xdg-open's place where a test checks what was opened.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDate>
#include <QDir>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "modal_answer.h"
#include "recording_opener.h"
#include "script_fixture.h"
#include "scripting/result_window.h"
#include "scripting/script_dialog.h"
#include "tests/about/scoped_env.h"

namespace {

// Item texts in the order the list shows them.
QStringList listed(const TFormAwkSelect& dialog) {
    const auto* list = dialog.findChild<QListWidget*>("FileListBox1");
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        names << list->item(i)->text();
    }
    return names;
}

QString selected(const TFormAwkSelect& dialog) {
    const auto items = dialog.findChild<QListWidget*>("FileListBox1")->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// findItems(...).value(0) gives nullptr when no item has that name.
void select(TFormAwkSelect& dialog, const QString& name) {
    auto* list = dialog.findChild<QListWidget*>("FileListBox1");
    list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
}

void click(const TFormAwkSelect& dialog, const char* button) {
    dialog.findChild<QPushButton*>(button)->click();
}

QStringList resultLines(const TFormAwkResult& window) {
    const auto* model = window.findChild<QListView*>("ListBox1")->model();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        lines << model->index(row, 0).data().toString();
    }
    return lines;
}

// Resolves links, so a temporary folder compares equal however it was reached; the result is empty
// for a folder that does not exist.
QString canonical(const QString& folder) {
    return QDir(folder).canonicalPath();
}

// Processes of a group that have not ended; a killed child of an ended shell may stay a zombie.
int liveProcessesInGroup(pid_t group) {
    int live = 0;
    // Entries without a readable stat file, which are not processes, are skipped.
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // The command name in parentheses may hold spaces, so fields are split after the last ')':
        // state, parent, process group. For "4242 (gawk) R 4200 4242 ..." the fields start R,
        // 4200, 4242, so the process counts for group 4242 unless its state is Z.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z") {
            ++live;
        }
    }
    return live;
}

// Writes its process group's number to group.txt in the script folder, then runs for ever.
constexpr char kEndlessScript[] =
    "BEGIN { print PROCINFO[\"pgrpid\"] > \"group.txt\"; close(\"group.txt\") }\n"
    "BEGIN { while (1) ; }\n";

}  // namespace

class ScriptDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        // Every run writes its output below this folder, in veltrace-<euid>, as
        // runShowsTheOutputAndClosesTheDialog checks.
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
        startFolder_ = QDir::currentPath();
    }

    void init() { watchdog_ = std::make_unique<ModalWatchdog>(); }

    // The dialog makes the program or script folder current, so the start folder is put back; the
    // watchdog's list is read before its reset.
    void cleanup() {
        QDir::setCurrent(startFolder_);
        const QStringList unanswered = watchdog_->closed();
        watchdog_.reset();
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join('\n')));
    }

    void listsScriptsSortedWithoutCaseAndReadsOnlyOnRequest() {
        ProgramFolder program;
        for (const char* name : {"b.awk", "A.awk", "Zeta.awk", ".hidden.awk", "notes.txt"}) {
            program.addScript(name, "{ print }\n");
        }
        QDir(program.scriptFolder()).mkdir("folder.awk");

        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        // Only visible regular files ending in .awk are listed, sorted without regard to case, and
        // the first is selected. Building the dialog makes the program folder current.
        QCOMPARE(listed(dialog), QStringList({"A.awk", "b.awk", "Zeta.awk"}));
        QCOMPARE(selected(dialog), QString("A.awk"));
        QCOMPARE(canonical(QDir::currentPath()), canonical(program.path()));

        // A script added later stays unlisted until btnUpdateFiles, and showing the dialog neither
        // rereads the folder nor moves the selection.
        program.addScript("a0.awk", "{ print }\n");
        select(dialog, "b.awk");
        dialog.show();
        QCOMPARE(listed(dialog), QStringList({"A.awk", "b.awk", "Zeta.awk"}));
        QCOMPARE(selected(dialog), QString("b.awk"));

        // Updating rereads the folder, selects the first script again and makes the script folder
        // current.
        click(dialog, "btnUpdateFiles");
        QCOMPARE(listed(dialog), QStringList({"A.awk", "a0.awk", "b.awk", "Zeta.awk"}));
        QCOMPARE(selected(dialog), QString("A.awk"));
        QCOMPARE(canonical(QDir::currentPath()), canonical(program.scriptFolder()));
    }

    void missingScriptFolderIsReportedAndStartUpGoesOn() {
        // Without "awk/" beside it the program counts as installed and makes the user's own
        // script folder, which here cannot be made: a file stands where a folder should be.
        QTemporaryDir programWithoutScripts;
        QTemporaryDir startFolder;
        ProgramFolder::write(startFolder.filePath("here.awk"), "{ print }\n");
        ProgramFolder::write(startFolder.filePath("data"), "not a folder\n");
        const veltrace::testing::ScopedEnv dataHome("XDG_DATA_HOME",
                                                    startFolder.filePath("data").toLocal8Bit());
        QDir::setCurrent(startFolder.path());

        // The report opens while the dialog is built, so the answer is armed first. The current
        // folder stays the start folder, whose here.awk is then listed with nothing selected.
        ModalAnswer report("ErrorReport", [](QWidget* box) { box->close(); });
        TFormAwkResult result;
        TFormAwkSelect dialog(programWithoutScripts.path() + "/", &result);
        QVERIFY(report.seen());
        QVERIFY2(report.text().contains(startFolder.filePath("data") + "/veltrace/awk"),
                 qPrintable(report.text()));
        QCOMPARE(canonical(QDir::currentPath()), canonical(startFolder.path()));

        dialog.show();
        QCOMPARE(listed(dialog), QStringList({"here.awk"}));
        QCOMPARE(selected(dialog), QString());
    }

    void installedProgramWithoutAHomeMakesNoFolderAndShowsNoBox() {
        QTemporaryDir programWithoutScripts;
        QTemporaryDir startFolder;
        ProgramFolder::write(startFolder.filePath("here.awk"), "{ print }\n");
        // With HOME and the data home empty there is no folder to make, so nothing appears below
        // the root, no report is shown, and the start folder is used.
        const veltrace::testing::ScopedEnv home("HOME", "");
        const veltrace::testing::ScopedEnv dataHome("XDG_DATA_HOME", "");
        QDir::setCurrent(startFolder.path());

        ModalAnswer report("ErrorReport", [](QWidget* box) { box->close(); });
        TFormAwkResult result;
        TFormAwkSelect dialog(programWithoutScripts.path() + "/", &result);
        QVERIFY(!report.seen());
        QVERIFY(!QFileInfo::exists("/.local/share/veltrace"));
        QCOMPARE(canonical(QDir::currentPath()), canonical(startFolder.path()));

        dialog.show();
        QCOMPARE(listed(dialog), QStringList({"here.awk"}));
    }

    // An installed program: the ready scripts below share/, the user's own folder below the
    // data home, made and filled at start-up without replacing a file the user has there.
    void installedProgramWorksInTheUsersOwnScriptFolder() {
        QTemporaryDir prefix;
        QTemporaryDir dataHome;
        const QString ready = prefix.path() + "/share/veltrace/awk/";
        QDir().mkpath(ready + "help");
        QDir().mkpath(prefix.path() + "/bin");
        ProgramFolder::write(ready + "times.awk", kTimesScript);
        ProgramFolder::write(ready + "mine.awk", "# as shipped\n");
        ProgramFolder::write(ready + "help/gawk.html", "<html></html>\n");
        const QString own = dataHome.path() + "/veltrace/awk";
        QDir().mkpath(own);
        ProgramFolder::write(own + "/mine.awk", "# changed by the user\n");
        const veltrace::testing::ScopedEnv home("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        RecordingOpener opener;
        const QString programFolder = prefix.path() + "/bin/";

        // The shipped scripts reach the user's folder without overwriting the user's mine.awk. The
        // help folder comes along, and no awk folder is made beside bin.
        TFormAwkResult result;
        TFormAwkSelect dialog(programFolder, &result);
        QCOMPARE(listed(dialog), QStringList({"mine.awk", "times.awk"}));
        QCOMPARE(ProgramFolder::read(own + "/mine.awk"), QByteArray("# changed by the user\n"));
        QCOMPARE(ProgramFolder::read(own + "/help/gawk.html"), QByteArray("<html></html>\n"));
        QVERIFY(!QDir(prefix.path() + "/bin/awk").exists());

        // Each opener runs on its own, so the folder is waited for before the help page.
        click(dialog, "btnExplorer");
        // QTRY_ polls because the opener runs as a process of its own; each call adds its argument
        // and then "--".
        QTRY_COMPARE(opener.calls(), QStringList({own, "--"}));
        click(dialog, "btnHelpAwk");
        QTRY_COMPARE(opener.calls(), QStringList({own, "--", own + "/help/gawk.html", "--"}));

        ModalAnswer name("NewScriptName", [](QWidget* input) {
            static_cast<QInputDialog*>(input)->setTextValue("fresh");
            static_cast<QInputDialog*>(input)->accept();
        });
        // The new script goes into the user's folder, begun from the template.
        click(dialog, "btnNewAwk");
        QVERIFY(name.seen());
        QVERIFY(ProgramFolder::read(own + "/fresh.awk").startsWith("# AWK-Script"));

        QTemporaryDir logs;
        const QString log = logs.filePath("small.log");
        ProgramFolder::write(log, smallLog());
        dialog.setLogPath(log);
        select(dialog, "times.awk");
        // The batch file is written in the user's folder and names the script relative to it; four
        // lines is times.awk's output for the small log.
        click(dialog, "btnRunAwk");
        QVERIFY(ProgramFolder::read(own + "/a_w_k.bat").startsWith("gawk -f './times.awk'"));
        QCOMPARE(resultLines(result).size(), 4);
    }

    void aScriptFolderBesideTheProgramThatIsReadOnlyIsLeftAlone() {
        // Root may write into read-only folders, so the case cannot arise for it.
        if (::geteuid() == 0) {
            QSKIP("every folder is writable for root");
        }
        ProgramFolder program;
        program.addScript("beside.awk", "{ print }\n");
        QTemporaryDir dataHome;
        const veltrace::testing::ScopedEnv home("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        // With the folder beside the program read-only, the dialog neither lists its script nor
        // writes there, and makes the user's folder below the data home.
        QFile(program.scriptFolder()).setPermissions(QFile::ReadOwner | QFile::ExeOwner);

        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        QCOMPARE(listed(dialog), QStringList());
        QVERIFY(QDir(dataHome.path() + "/veltrace/awk").exists());
        // Write permission is given back before the folder is removed.
        QFile(program.scriptFolder())
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void newScriptIsWrittenFromTheTemplateOpenedAndListed() {
        RecordingOpener opener;
        ProgramFolder program;
        program.addScript("script1.awk", "{ print }\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);

        QString proposal;
        QString selectedText;
        int longestName = 0;
        // Records the proposed name, the part of it preselected and the length limit, then enters
        // calls, which gets .awk added.
        ModalAnswer input("NewScriptName", [&](QWidget* box) {
            auto* inputBox = static_cast<QInputDialog*>(box);
            proposal = inputBox->textValue();
            selectedText = box->findChild<QLineEdit*>()->selectedText();
            longestName = box->findChild<QLineEdit*>()->maxLength();
            inputBox->setTextValue("calls");
            inputBox->accept();
        });
        click(dialog, "btnNewAwk");
        QVERIFY(input.seen());
        // script1.awk exists, so the next number gives script2.awk. The whole proposal is
        // preselected so typing replaces it, and names stop at 255 characters.
        QCOMPARE(proposal, QString("script2.awk"));
        QCOMPARE(selectedText, proposal);
        QCOMPARE(longestName, 255);

        const QString path = program.scriptFolder() + "/calls.awk";
        const QByteArray text = ProgramFolder::read(path);
        // The header line: the date in the system's short format, then three spaces.
        const QByteArray start =
            "# AWK-Script, created: " +
            QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toLatin1() +
            "   ";
        // Exactly three LFs, the last two ending the text, and a non-space right after the three
        // spaces, so the header holds more than the date.
        QVERIFY2(text.startsWith(start) && text.endsWith("\n\n\n") && text.count('\n') == 3 &&
                     text.size() > start.size() + 3 && text[start.size()] != ' ',
                 text.constData());
        // The new script is opened and listed, and the selection is cleared, so a run right after
        // reports that no script is selected.
        QTRY_COMPARE(opener.calls(), QStringList({path, "--"}));
        QCOMPARE(listed(dialog), QStringList({"calls.awk", "script1.awk"}));
        QCOMPARE(selected(dialog), QString());

        ModalAnswer noScript("NoScriptSelected", [](QWidget* box) { box->close(); });
        click(dialog, "btnRunAwk");
        QVERIFY(noScript.seen());
        QCOMPARE(noScript.text(), QString("No Awk script selected, select one please."));
    }

    void newScriptNameRulesAndExistingFiles() {
        RecordingOpener opener;
        ProgramFolder program;
        program.addScript("keep.awk", "# mine\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        // Each entry arms an answer that types the name and accepts, then clicks New; the answer
        // ends with the lambda's scope.
        const auto enter = [&](const QString& name) {
            ModalAnswer input("NewScriptName", [name](QWidget* box) {
                static_cast<QInputDialog*>(box)->setTextValue(name);
                static_cast<QInputDialog*>(box)->accept();
            });
            click(dialog, "btnNewAwk");
            QVERIFY(input.seen());
        };

        // Three characters without ".awk" stay a name of their own, which the list omits.
        enter("abc");
        QVERIFY(QFile::exists(program.scriptFolder() + "/abc"));
        QCOMPARE(listed(dialog), QStringList({"keep.awk"}));

        {
            ModalAnswer replace("ReplaceScript", [](QWidget* box) {
                static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            });
            // "keep" names the existing keep.awk, so the replace question comes, and No keeps the
            // user's content.
            enter("keep");
            QVERIFY(replace.seen());
        }
        QCOMPARE(ProgramFolder::read(program.scriptFolder() + "/keep.awk"), QByteArray("# mine\n"));
        {
            ModalAnswer replace("ReplaceScript", [](QWidget* box) {
                static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
            });
            // Yes replaces the user's content with the template.
            enter("keep.awk");
            QVERIFY(replace.seen());
        }
        QVERIFY(
            ProgramFolder::read(program.scriptFolder() + "/keep.awk").startsWith("# AWK-Script"));

        // Selected first, so the check below shows that a file that cannot be created leaves the
        // selection alone.
        select(dialog, "keep.awk");
        const QString missing = program.scriptFolder() + "/no such folder/x.awk";
        ModalAnswer report("ErrorReport", [](QWidget* box) { box->close(); });
        enter("no such folder/x");
        QVERIFY(report.seen());
        QCOMPARE(report.text(), "Datei " + missing + " kann nicht erstellt werden.");
        QCOMPARE(selected(dialog), QString("keep.awk"));

        {
            ModalAnswer cancel("NewScriptName", [](QWidget* box) {
                static_cast<QInputDialog*>(box)->setTextValue("never");
                static_cast<QInputDialog*>(box)->reject();
            });
            click(dialog, "btnNewAwk");
            QVERIFY(cancel.seen());
        }
        QVERIFY(!QFile::exists(program.scriptFolder() + "/never.awk"));

        const QString abc = program.scriptFolder() + "/abc";
        const QString keep = program.scriptFolder() + "/keep.awk";
        // Only the two files written are opened; a refused replacement, a failed creation and a
        // cancelled entry start no opener.
        QTRY_COMPARE(opener.calls(), QStringList({abc, "--", keep, "--"}));
    }

    void editExplorerAndHelpOpenWithTheDesktop() {
        RecordingOpener opener;
        ProgramFolder program;
        program.addScript("calls.awk", "{ print }\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);

        // Edit opens the selected script, and each opener call adds two entries, hence 2.
        click(dialog, "btnEditAwk");
        QTRY_COMPARE(opener.calls().size(), 2);
        // With no current row and no selection Edit starts nothing, so the count of 4 comes from
        // btnExplorer alone.
        dialog.findChild<QListWidget*>("FileListBox1")->setCurrentRow(-1);
        dialog.findChild<QListWidget*>("FileListBox1")->clearSelection();
        click(dialog, "btnEditAwk");  // nothing to edit: no program starts
        click(dialog, "btnExplorer");
        QTRY_COMPARE(opener.calls().size(), 4);
        click(dialog, "btnHelpAwk");
        // Help opens gawk.html below the program folder's awk/help, not below the script folder.
        QTRY_COMPARE(opener.calls(), QStringList({program.scriptFolder() + "/calls.awk", "--",
                                                  program.scriptFolder(), "--",
                                                  program.path() + "awk/help/gawk.html", "--"}));
    }

    void failedOpeningIsReportedWithTheOpenersOwnErrors() {
        ProgramFolder program;
        program.addScript("calls.awk", "{ print }\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.show();

        // An opener that fails once the test lets it go on, as a slow desktop would.
        QTemporaryDir standIn;
        const QString gate = standIn.filePath("gate");
        // This opener waits for the gate at most 100 times 0.1 s, about 10 s, then writes an error
        // to standard error and exits with 3.
        ProgramFolder::write(standIn.filePath("xdg-open"),
                             "#!/bin/sh\n"
                             "i=0; while [ ! -e '" +
                                 gate.toLocal8Bit() +
                                 "' ] && [ $i -lt 100 ];"
                                 " do sleep 0.1; i=$((i+1)); done\n"
                                 "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                                 "exit 3\n");
        QFile::setPermissions(standIn.filePath("xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", standIn.path().toLocal8Bit() + ":" + savedPath);

        struct Case {
            const char* button;
            QString opened;
        } const cases[] = {{"btnEditAwk", program.scriptFolder() + "/calls.awk"},
                           {"btnExplorer", program.scriptFolder()},
                           {"btnHelpAwk", program.path() + "awk/help/gawk.html"}};
        // The gate is removed first so each click finds the opener waiting. The 15 s wait is
        // longer than the opener's own 10 s bound.
        for (const Case& c : cases) {
            QFile::remove(gate);
            QString reason;
            ModalAnswer warning("OpenFailed", [&](QWidget* box) {
                reason = static_cast<QMessageBox*>(box)->informativeText();
                box->close();
            });
            click(dialog, c.button);
            // The dialog is not held up while the desktop's program runs.
            QVERIFY2(!warning.seen(), c.button);
            ProgramFolder::write(gate, "");
            QTRY_VERIFY_WITH_TIMEOUT(warning.seen(), 15000);
            QCOMPARE(warning.text(), "Cannot open " + c.opened + ".");
            // The informative text is the opener's standard error without the newline echo ends it
            // with.
            QCOMPARE(reason, "xdg-open: no method available for opening '" + c.opened + "'");
        }

        // Without any opener the box says so.
        qputenv("PATH", "/nonexistent");
        // PATH is put back right after the click and before the wait, so later steps see the usual
        // PATH again.
        ModalAnswer missing("OpenFailed", [](QWidget* box) { box->close(); });
        click(dialog, "btnEditAwk");
        qputenv("PATH", savedPath);
        QTRY_VERIFY(missing.seen());
        QCOMPARE(missing.text(), "Cannot open " + program.scriptFolder() + "/calls.awk.");
    }

    void runWithoutSelectionChangesNothing() {
        ProgramFolder program;
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.show();
        // No run may begin here, so runStarting must never be sent.
        QSignalSpy starting(&dialog, &TFormAwkSelect::runStarting);

        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString caption;
        ModalAnswer box("NoScriptSelected", [&](QWidget* widget) {
            icon = static_cast<QMessageBox*>(widget)->icon();
            caption = widget->windowTitle();
            widget->close();
        });
        click(dialog, "btnRunAwk");
        QVERIFY(box.seen());
        QCOMPARE(caption, QString("No script specified"));
        QCOMPARE(icon, QMessageBox::Information);
        QVERIFY(!QFile::exists(program.scriptFolder() + "/a_w_k.bat"));
        QCOMPARE(canonical(QDir::currentPath()), canonical(program.path()));
        QCOMPARE(starting.count(), 0);
        QVERIFY(dialog.isVisible());
        // Label2 still reads Label2, so no output path was chosen.
        QCOMPARE(dialog.findChild<QLabel*>("Label2")->text(), QString("Label2"));
    }

    void runFailuresStopAtTheirStepAndKeepTheDialogOpen() {
        ProgramFolder program;
        program.addScript("times.awk", kTimesScript);
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.show();
        QSignalSpy starting(&dialog, &TFormAwkSelect::runStarting);

        // A temporary folder that another user could have planted is refused.
        QTemporaryDir otherTemp;
        // A link with the name the private temporary folder would have, pointing at a folder the
        // user owns, is refused rather than used.
        const QString planted = otherTemp.path() + "/veltrace-" + QString::number(::geteuid());
        QVERIFY(QFile::link(program.scriptFolder(), planted));
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", otherTemp.path().toLocal8Bit());
        {
            ModalAnswer report("ErrorReport", [](QWidget* box) { box->close(); });
            click(dialog, "btnRunAwk");
            QVERIFY(report.seen());
            // The report comes before any output path is set, but after the script folder became
            // current.
            QCOMPARE(report.text(), "Cannot create " + planted + " ");
        }
        qputenv("TMPDIR", savedTemp);
        QCOMPARE(dialog.outputPath(), QString("Label2"));
        QCOMPARE(canonical(QDir::currentPath()), canonical(program.scriptFolder()));

        // A batch file that cannot be written stops the run before the middle pane is emptied.
        QDir(program.scriptFolder()).mkdir("a_w_k.bat");
        {
            ModalAnswer report("ErrorReport", [](QWidget* box) { box->close(); });
            click(dialog, "btnRunAwk");
            QVERIFY(report.seen());
            QCOMPARE(report.text(), QString("Datei a_w_k.bat kann nicht erstellt werden."));
        }
        // A folder named a_w_k.bat makes the batch file unwritable. The output path was already
        // set this time, but no run starts and the result window stays hidden.
        QVERIFY(dialog.outputPath().endsWith("/temp_awk.txt"));
        QCOMPARE(starting.count(), 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(!result.isVisible());
    }

    void runShowsTheOutputAndClosesTheDialog() {
        ProgramFolder program;
        program.addScript("times.awk", kTimesScript);
        QTemporaryDir logs;
        QDir(logs.path()).mkdir("K1205 logs");
        // The log path holds a space, a quote, $(...) and a semicolon, which the batch line must
        // pass to gawk as plain text.
        const QString log = logs.path() + "/K1205 logs/it's $(date);.log";
        ProgramFolder::write(log, smallLog());

        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.setLogPath(log);
        select(dialog, "times.awk");
        dialog.show();
        QSignalSpy starting(&dialog, &TFormAwkSelect::runStarting);
        QDir::setCurrent(logs.path());

        click(dialog, "btnRunAwk");
        const QString output =
            temp_.path() + "/veltrace-" + QString::number(::geteuid()) + "/temp_awk.txt";
        QCOMPARE(dialog.outputPath(), output);
        // Each path sits in single quotes and each quote inside becomes '\'' so the shell expands
        // nothing. The output is temp_awk.txt in the private folder below TMPDIR.
        QCOMPARE(ProgramFolder::read(program.scriptFolder() + "/a_w_k.bat"),
                 "gawk -f './times.awk' '" + logs.path().toLocal8Bit() +
                     "/K1205 logs/it'\\''s $(date);.log'  >  '" + output.toLocal8Bit() + "'\n");
        QCOMPARE(starting.count(), 1);
        QVERIFY(result.isVisible());
        QCOMPARE(resultLines(result), QStringList({"10:00:00.100 TE", "10:00:00.250 NT",
                                                   "10:00:01.000 TE", "10:00:01.000 NT"}));
        QVERIFY(!dialog.isVisible());
        // A run closes the dialog with Rejected and leaves the current folder as it was before the
        // click.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(canonical(QDir::currentPath()), canonical(logs.path()));

        // The user expects the new run in a window that is still open, even minimised.
        program.addScript("count.awk", "END { print NR \" lines\" }\n");
        // A minimised result window is brought back by the next run.
        result.showMinimized();
        dialog.show();
        click(dialog, "btnUpdateFiles");
        select(dialog, "count.awk");
        click(dialog, "btnRunAwk");
        // The small log has 17 lines, as count.awk reports.
        QCOMPARE(resultLines(result), QStringList({"17 lines"}));
        QVERIFY(!result.isMinimized());
    }

    void failedRunShowsTheErrorOutputAndWhatReachedTheOutput() {
        ProgramFolder program;
        // Each record prints a line, and at record 2 gawk stops with a fatal error on the redirect
        // and exit status 2, after two lines reached the output.
        program.addScript("broken.awk",
                          "{ print \"line \" NR }\n"
                          "NR == 2 { print \"x\" > \"/no/such/folder/file\" }\n");
        program.addScript("fine.awk", "END { print NR }\n");
        QTemporaryDir logs;
        ProgramFolder::write(logs.filePath("a.log"), "one\ntwo\nthree\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.setLogPath(logs.filePath("a.log"));
        dialog.show();

        {
            QString errorOutput;
            bool fixedPitch = false;
            ModalAnswer warning("ScriptRunFailed", [&](QWidget* box) {
                // The label is checked for null, so a missing label fails the checks below rather
                // than the answer.
                const auto* lines = box->findChild<QLabel*>("ScriptErrorOutput");
                errorOutput = lines != nullptr ? lines->text() : QString();
                fixedPitch = lines != nullptr && QFontInfo(lines->font()).fixedPitch();
                box->close();
            });
            click(dialog, "btnRunAwk");
            QVERIFY(warning.seen());
            QCOMPARE(warning.text(),
                     QString("The Awk script broken.awk ended with exit status 2."));
            QVERIFY2(errorOutput.contains("fatal: cannot redirect to `/no/such/folder/file'"),
                     qPrintable(errorOutput));
            // gawk's "^" below a quoted line points at the right character only in a
            // fixed-pitch font.
            QVERIFY(fixedPitch);
        }
        // The result window shows what the script wrote before failing.
        QVERIFY(result.isVisible());
        QCOMPARE(resultLines(result), QStringList({"line 1", "line 2"}));

        // Without gawk the shell reports it missing.
        const QByteArray path = qgetenv("PATH");
        // With no gawk on PATH the shell's exit status 127 is reported, and its own message is the
        // box's informative text.
        qputenv("PATH", "/nonexistent");
        select(dialog, "fine.awk");
        dialog.show();
        QString errorOutput;
        ModalAnswer warning("ScriptRunFailed", [&](QWidget* box) {
            errorOutput = static_cast<QMessageBox*>(box)->informativeText();
            box->close();
        });
        click(dialog, "btnRunAwk");
        qputenv("PATH", path);
        QVERIFY(warning.seen());
        QCOMPARE(warning.text(), QString("The Awk script fine.awk ended with exit status 127."));
        QVERIFY2(errorOutput.contains("gawk: not found"), qPrintable(errorOutput));
    }

    void cancelEndsTheWholeProcessGroup() {
        ProgramFolder program;
        program.addScript("endless.awk", kEndlessScript);
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.show();
        const QString groupFile = program.scriptFolder() + "/group.txt";

        QString label;
        QString caption;
        bool roomForCaption = false;
        bool groupKnown = false;
        // Records the label and caption, checks the width, waits up to 10 s for the group number,
        // then presses the box's button to cancel.
        ModalAnswer progress("ScriptRunProgress", [&](QWidget* box) {
            label = static_cast<QProgressDialog*>(box)->labelText();
            caption = box->windowTitle();
            // A title bar's buttons take at least 80 pixels beside the caption, which a window
            // manager cuts when it finds no room ("Veltra... K1205").
            QFont bold = box->font();
            bold.setBold(true);
            // For example, a caption 200 pixels wide in bold needs a box at least 280 pixels wide.
            roomForCaption = box->width() >= QFontMetrics(bold).horizontalAdvance(caption) + 80;
            groupKnown = QTest::qWaitFor([&] { return QFile::exists(groupFile); }, 10000);
            box->findChild<QPushButton*>()->click();
        });
        click(dialog, "btnRunAwk");
        QVERIFY(progress.seen());
        QCOMPARE(label, QString("Running ..."));
        QCOMPARE(caption, QString("Veltrace for K1205"));
        QVERIFY(roomForCaption);
        QVERIFY(groupKnown);
        const pid_t group = ProgramFolder::read(groupFile).trimmed().toInt();
        // A group other than the test's own shows the run got a process group of its own; every
        // member must end within 5 s of the cancel.
        QVERIFY(group > 0 && group != ::getpgrp());
        const bool ended =
            QTest::qWaitFor([group] { return liveProcessesInGroup(group) == 0; }, 5000);
        if (!ended) {
            ::kill(-group, SIGKILL);  // leave no spinning gawk behind a failed test
        }
        QVERIFY(ended);
        QVERIFY(result.isVisible());
        QVERIFY(!dialog.isVisible());
        // What a cancelled run wrote never passes for a finished run's result.
        QCOMPARE(result.windowTitle(), QString("Awk Result - run cancelled, output incomplete"));

        // After a cancel the next run shows its output under the plain title again.
        program.addScript("quick.awk", "BEGIN { print \"done\" }\n");
        dialog.show();
        click(dialog, "btnUpdateFiles");
        select(dialog, "quick.awk");
        click(dialog, "btnRunAwk");
        QCOMPARE(resultLines(result), QStringList({"done"}));
        QCOMPARE(result.windowTitle(), QString("Awk Result"));
    }

    void theScriptEndsWhenTheProgramEndsInAnyWay_data() {
        QTest::addColumn<QByteArray>("batch");
        QTest::addColumn<int>("ending");
        // A shell with a child of its own, each of which would run for minutes.
        const QByteArray endless = "sleep 300 & echo $$ > group.txt; sleep 300\n";
        // group.txt gets $$, the shell's process id, which the test then takes as the group
        // number.
        QTest::newRow("killed") << endless << int(SIGKILL);
        QTest::newRow("crashed") << endless << int(SIGSEGV);
        QTest::newRow("terminated") << endless << int(SIGTERM);
        // A run that ends by itself leaves nothing of its group behind while the program lives.
        QTest::newRow("run over") << QByteArray("echo $$ > group.txt\n") << 0;
    }

    void theScriptEndsWhenTheProgramEndsInAnyWay() {
        QFETCH(QByteArray, batch);
        QFETCH(int, ending);
        QTemporaryDir folder;
        ProgramFolder::write(folder.filePath("a_w_k.bat"), batch);
        const QString groupFile = folder.filePath("group.txt");
        QProcess program;
        // run_child runs the batch file as the viewer does, prints ran, then waits until it is
        // ended.
        program.start(VELTRACE_RUN_CHILD, {"a_w_k.bat", folder.path()});
        QVERIFY(program.waitForStarted());
        // Waiting for the newline keeps a half-written number from being read.
        QVERIFY(
            QTest::qWaitFor([&] { return ProgramFolder::read(groupFile).endsWith('\n'); }, 10000));
        const pid_t group = ProgramFolder::read(groupFile).trimmed().toInt();
        QVERIFY(group > 0 && group != ::getpgrp());

        if (ending == 0) {
            // ran comes only after runBatchFile returned, so the run is over before the group is
            // counted.
            QVERIFY(QTest::qWaitFor([&] { return program.canReadLine(); }, 10000));
            QCOMPARE(program.readAll(), QByteArray("ran\n"));
        } else {
            // The shell and both sleeps live in the group. The signal goes only to run_child, yet
            // the group must still empty within 5 s.
            QVERIFY(liveProcessesInGroup(group) >= 2);
            ::kill(static_cast<pid_t>(program.processId()), ending);
        }
        const bool ended =
            QTest::qWaitFor([group] { return liveProcessesInGroup(group) == 0; }, 5000);
        if (!ended) {
            ::kill(-group, SIGKILL);  // leave nothing running behind a failed test
        }
        // run_child never ends by itself, so it is killed in every case.
        program.kill();
        program.waitForFinished();
        QVERIFY(ended);
    }

    void runWaitsWhileAnotherCopyOfTheProgramRuns() {
        ProgramFolder program;
        program.addScript("count.awk", "END { print NR \" lines\" }\n");
        QTemporaryDir logs;
        ProgramFolder::write(logs.filePath("a.log"), "one\ntwo\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.setLogPath(logs.filePath("a.log"));
        dialog.show();
        QSignalSpy starting(&dialog, &TFormAwkSelect::runStarting);

        // Another copy holds the lock of script runs (a lock of another open file, as another
        // process would have).
        const QString privateTemp = temp_.path() + "/veltrace-" + QString::number(::geteuid());
        QDir().mkpath(privateTemp);
        auto otherRun = std::make_unique<QFile>(privateTemp + "/temp_awk.lock");
        QVERIFY(otherRun->open(QIODevice::ReadWrite));
        // flock locks taken through separate open files conflict even within one process, so this
        // file acts as another copy's lock.
        QCOMPARE(::flock(otherRun->handle(), LOCK_EX | LOCK_NB), 0);

        {
            QString label;
            ModalAnswer waiting("ScriptRunWaiting", [&](QWidget* box) {
                label = static_cast<QProgressDialog*>(box)->labelText();
                static_cast<QProgressDialog*>(box)->cancel();
            });
            click(dialog, "btnRunAwk");
            QVERIFY(waiting.seen());
            QCOMPARE(label,
                     QString("Waiting for the script run of another Veltrace window to end ..."));
        }
        // Cancelling the wait leaves no batch file, no run and no result window.
        QCOMPARE(starting.count(), 0);
        QVERIFY(!QFile::exists(program.scriptFolder() + "/a_w_k.bat"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!result.isVisible());

        bool batchWrittenWhileWaiting = true;
        // Checks that the batch file is not yet written, then releases the lock by closing the
        // other file; the waiting run then goes on and shows 2 lines.
        ModalAnswer waiting("ScriptRunWaiting", [&](QWidget*) {
            batchWrittenWhileWaiting = QFile::exists(program.scriptFolder() + "/a_w_k.bat");
            otherRun.reset();  // the other copy's run has been shown
        });
        click(dialog, "btnRunAwk");
        QVERIFY(waiting.seen());
        QVERIFY(!batchWrittenWhileWaiting);
        QCOMPARE(starting.count(), 1);
        QCOMPARE(resultLines(result), QStringList({"2 lines"}));
    }

    void aRunNeverReadsTheBatchLineOfAnotherRun() {
        ProgramFolder program;
        program.addScript("count.awk", "END { print NR \" lines\" }\n");
        QTemporaryDir logs;
        ProgramFolder::write(logs.filePath("a.log"), "one\ntwo\n");
        ProgramFolder::write(logs.filePath("b.log"), "one\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.setLogPath(logs.filePath("a.log"));
        dialog.show();
        const QString batchFile = program.scriptFolder() + "/a_w_k.bat";

        // Another copy, whose temporary folder is another one, runs from the same script folder.
        const int otherCopy =
            ::open(QFile::encodeName(program.scriptFolder()).constData(), O_RDONLY | O_DIRECTORY);
        // This lock is on the script folder itself, and the run waits on it as well.
        QCOMPARE(::flock(otherCopy, LOCK_EX | LOCK_NB), 0);
        bool batchWrittenWhileWaiting = true;
        ModalAnswer waiting("ScriptRunWaiting", [&](QWidget*) {
            batchWrittenWhileWaiting = QFile::exists(batchFile);
            ::close(otherCopy);  // its run is over
        });
        click(dialog, "btnRunAwk");
        QVERIFY(waiting.seen());
        QVERIFY(!batchWrittenWhileWaiting);
        QCOMPARE(resultLines(result), QStringList({"2 lines"}));

        // The next run replaces the batch file whole: a shell still reading the last one, such
        // as one of a killed copy, reads that one to its end.
        QFile lastBatch(batchFile);
        // Opened before the next run; reading it afterwards still gives the old line, so the batch
        // file is replaced by a new file rather than rewritten in place.
        QVERIFY(lastBatch.open(QIODevice::ReadOnly));
        const QByteArray lastLine = ProgramFolder::read(batchFile);
        dialog.setLogPath(logs.filePath("b.log"));
        dialog.show();
        click(dialog, "btnRunAwk");
        QCOMPARE(resultLines(result), QStringList({"1 lines"}));
        QCOMPARE(lastBatch.readAll(), lastLine);
        QVERIFY(lastLine.contains("a.log"));
        QVERIFY(ProgramFolder::read(batchFile).contains("b.log"));
    }

    void resultKeepsItsLinesWhileTheNextRunWrites() {
        ProgramFolder program;
        program.addScript("first.awk", "{ print \"first \" $0 }\n");
        // slow.awk sleeps 1 s in BEGIN, so its progress box is up while the result must still show
        // the first run's lines.
        program.addScript("slow.awk", "BEGIN { system(\"sleep 1\") } { print \"slow\" }\n");
        QTemporaryDir logs;
        ProgramFolder::write(logs.filePath("a.log"), "one\ntwo\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.setLogPath(logs.filePath("a.log"));
        select(dialog, "first.awk");
        dialog.show();
        click(dialog, "btnRunAwk");
        QCOMPARE(resultLines(result), QStringList({"first one", "first two"}));

        dialog.show();
        select(dialog, "slow.awk");
        QStringList shownDuringTheRun;
        ModalAnswer progress("ScriptRunProgress",
                             [&](QWidget*) { shownDuringTheRun = resultLines(result); });
        click(dialog, "btnRunAwk");
        QVERIFY(progress.seen());
        QCOMPARE(shownDuringTheRun, QStringList({"first one", "first two"}));
        QCOMPARE(resultLines(result), QStringList({"slow", "slow"}));
    }

    void runTakesTheSelectedFileWhateverAwkpathHolds() {
        ProgramFolder program;
        program.addScript("calls.awk", "BEGIN { print \"right script\"; exit }\n");
        QTemporaryDir elsewhere;
        ProgramFolder::write(elsewhere.filePath("calls.awk"),
                             "BEGIN { print \"WRONG SCRIPT\"; exit }\n");
        const QByteArray savedAwkPath = qgetenv("AWKPATH");
        // AWKPATH points at another calls.awk. The batch line names ./calls.awk, a path with a
        // slash, which gawk does not look up in AWKPATH.
        qputenv("AWKPATH", elsewhere.path().toLocal8Bit());
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.show();
        click(dialog, "btnRunAwk");
        // An AWKPATH that was unset is unset again rather than left empty.
        if (savedAwkPath.isNull()) {
            qunsetenv("AWKPATH");
        } else {
            qputenv("AWKPATH", savedAwkPath);
        }
        QCOMPARE(resultLines(result), QStringList({"right script"}));
    }

    void scriptRowsAreSixteenPixelsHigh() {
        ProgramFolder program;
        program.addScript("a.awk", "{ print }\n");
        program.addScript("b.awk", "{ print }\n");
        TFormAwkResult result;
        TFormAwkSelect dialog(program.path(), &result);
        dialog.show();
        auto* list = dialog.findChild<QListWidget*>("FileListBox1");
        // Each row is 16 pixels high, and the second starts right under the first.
        QCOMPARE(list->visualItemRect(list->item(0)).height(), 16);
        QCOMPARE(list->visualItemRect(list->item(1)).top(),
                 list->visualItemRect(list->item(0)).top() + 16);
    }

private:
    // Lives for the whole run, since TMPDIR points into it.
    QTemporaryDir temp_;
    QString startFolder_;
    std::unique_ptr<ModalWatchdog> watchdog_;
};

QTEST_MAIN(ScriptDialogTest)
#include "script_dialog_test.moc"
