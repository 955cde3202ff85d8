/*
 * Checks the about box's two links against the desktop: how the mail handler's command is found
 * through xdg-mime's default and the XDG data folders, how the mailto link is placed into that
 * command, that clicking the mail link starts it, and that the web link writes a redirect page
 * into a per-user folder below TMPDIR and passes it to xdg-open, with an error box when that
 * fails. StandIns and ScopedEnv supply the programs, folders and environment. Each test sets them
 * up before it builds the box, then checks the calls recorded afterwards.
 */
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include "about/about_box.h"
#include "about/about_settings.h"
#include "about/mail_handler.h"
#include "message_box_catcher.h"
#include "scoped_env.h"
#include "stand_ins.h"

using veltrace::testing::MessageBoxCatcher;
using veltrace::testing::ScopedEnv;
using veltrace::testing::StandIns;

namespace {

// The desktop file name that xdg-mime is made to report as the mailto default.
constexpr char kHandlerId[] = "veltrace-test-mail.desktop";

// Creates missing parent folders first; a failed open is recorded as a test failure and returns
// from this helper only.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A page that cannot be read gives "(missing)", so the comparison shows that text instead of an
// empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The per-user folder the web link uses below the temp folder, named after the effective user id.
QString privateTempFolder(const QString& systemTemp) {
    return systemTemp + "/veltrace-" + QString::number(::geteuid());
}

void clickOn(const TAboutbox& box, const char* name) {
    QTest::mouseClick(box.findChild<QLabel*>(name), Qt::LeftButton);
}

}  // namespace

class AboutLinksTest : public QObject {
    Q_OBJECT
private slots:
    void mailHandlerIsFoundThroughTheDesktopsDefault_data();
    void mailHandlerIsFoundThroughTheDesktopsDefault();
    void mailLinkCommandKeepsTheLinkOneArgument_data();
    void mailLinkCommandKeepsTheLinkOneArgument();
    void mailLinkStartsTheHandlerWithTheCurrentAddress();
    void webLinkWritesTheRedirectPageAndOpensIt();
    void webLinkFailureIsReportedAndTheBoxStays_data();
    void webLinkFailureIsReportedAndTheBoxStays();
};

// Desktop files with the handler's name lie in the user's applications folder ("home") and in
// two system ones ("first", "second"), each with a command naming its place.
void AboutLinksTest::mailHandlerIsFoundThroughTheDesktopsDefault_data() {
    QTest::addColumn<QStringList>("filesIn");
    QTest::addColumn<QString>("xdgMimeAnswer");  // "(none)": no xdg-mime at all
    QTest::addColumn<int>("xdgMimeStatus");
    QTest::addColumn<QString>("expected");
    const QString id = QString(kHandlerId) + "\n";
    // XDG_DATA_HOME is searched before XDG_DATA_DIRS, so the home file wins over the one in the
    // second system folder.
    QTest::newRow("user's own") << QStringList{"home", "second"} << id << 0 << "home-mail %1";
    QTest::newRow("system's") << QStringList{"second"} << id << 0 << "second-mail %1";
    // Within XDG_DATA_DIRS, the order of the list decides.
    QTest::newRow("first system folder first")
        << QStringList{"first", "second"} << id << 0 << "first-mail %1";
    // An empty answer, a failing query or no xdg-mime at all each give an empty template, even
    // when a matching file exists.
    QTest::newRow("no default") << QStringList{"home"} << "" << 0 << "";
    QTest::newRow("default without file") << QStringList{} << id << 0 << "";
    QTest::newRow("query fails") << QStringList{"home"} << id << 1 << "";
    QTest::newRow("no xdg-mime") << QStringList{"home"} << "(none)" << 0 << "";
}

void AboutLinksTest::mailHandlerIsFoundThroughTheDesktopsDefault() {
    QFETCH(QStringList, filesIn);
    QFETCH(QString, xdgMimeAnswer);
    QFETCH(int, xdgMimeStatus);
    QFETCH(QString, expected);
    StandIns standIns;
    // The system's own programs are hidden, so the "no xdg-mime" row finds no xdg-mime.
    standIns.hideSystemPrograms();
    if (xdgMimeAnswer != "(none)") {
        standIns.addRecorder("xdg-mime", xdgMimeStatus, xdgMimeAnswer);
    }
    const QString data = standIns.folder() + "/data/";
    ScopedEnv home("XDG_DATA_HOME", (data + "home").toLocal8Bit());
    ScopedEnv system("XDG_DATA_DIRS", (data + "first:" + data + "second").toLocal8Bit());
    for (const QString& place : filesIn) {
        // Each file's Exec line names its folder, so the expected template shows which file was
        // read, with %u turned into %1.
        writeFile(data + place + "/applications/" + kHandlerId,
                  "[Desktop Entry]\nType=Application\nExec=" + place.toUtf8() + "-mail %u\n");
    }

    QCOMPARE(veltrace::mailHandlerTemplate(), expected);
    if (xdgMimeAnswer != "(none)") {
        // Exactly one query, asking for the default handler of the mailto scheme.
        QCOMPARE(standIns.calls("xdg-mime"),
                 (QList<QStringList>{{"query", "default", "x-scheme-handler/mailto"}}));
    }
}

void AboutLinksTest::mailLinkCommandKeepsTheLinkOneArgument_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("command");
    // The link every row expects: the address behind "mailto:", followed by the fixed encoded
    // subject.
    const QString link = "mailto:me@example.org?subject=Tessaly%20v_1.0";
    QTest::newRow("plain") << "thunderbird %1"
                           << "me@example.org" << QStringList{"thunderbird", link};
    QTest::newRow("quoted program")
        << "\"/opt/mail/bin/mailer\" --compose %1"
        << "me@example.org" << QStringList{"/opt/mail/bin/mailer", "--compose", link};
    // The drive reference becomes C: and the quotes around the program are dropped.
    QTest::newRow("drive reference")
        << "\"%SystemDrive%\\Mail\\mail.exe\" /m:%1"
        << "me@example.org" << QStringList{"C:\\Mail\\mail.exe", "/m:" + link};
    // The link stays part of the word it is written in, both when glued to an option and inside
    // quotes.
    QTest::newRow("link glued to an option")
        << "mailer --compose-url=%1"
        << "me@example.org" << QStringList{"mailer", "--compose-url=" + link};
    QTest::newRow("link inside a quoted address")
        << "xdg-open \"https://mail.example.org/compose?url=%1\""
        << "me@example.org"
        << QStringList{"xdg-open", "https://mail.example.org/compose?url=" + link};
    // No shell is involved: ";" and "$(x)" stay literal words, and an address containing a space
    // still makes one argument.
    QTest::newRow("shell words stay words")
        << "mailer; echo x %1"
        << "a b;$(x)@example.org"
        << QStringList{"mailer;", "echo", "x",
                       "mailto:a b;$(x)@example.org?subject=Tessaly%20v_1.0"};
    // Without a program, whether the handler is empty or holds nothing but the link's place, the
    // command is empty.
    QTest::newRow("no handler") << ""
                                << "me@example.org" << QStringList{};
    QTest::newRow("nothing but the link's place") << " %1 "
                                                  << "me@example.org" << QStringList{};
}

void AboutLinksTest::mailLinkCommandKeepsTheLinkOneArgument() {
    QFETCH(QString, handler);
    QFETCH(QString, address);
    QFETCH(QStringList, command);
    QCOMPARE(veltrace::mailLinkCommand(handler, address), command);
}

void AboutLinksTest::mailLinkStartsTheHandlerWithTheCurrentAddress() {
    StandIns standIns;
    standIns.addRecorder("xdg-mime", 0, QString(kHandlerId) + "\n");
    const QString mailer = standIns.addRecorder("mailer");
    ScopedEnv home("XDG_DATA_HOME", (standIns.folder() + "/data").toLocal8Bit());
    writeFile(standIns.folder() + "/data/applications/" + kHandlerId,
              "[Desktop Entry]\nExec=\"" + mailer.toUtf8() + "\" --compose %u\n");
    MessageBoxCatcher catcher;
    TAboutbox box(nullptr);
    box.show();
    // The label's text is changed after the box is built, to show that the link is made from the
    // label's current text.
    box.findChild<QLabel*>("Label1")->setText("other@example.net");

    clickOn(box, "Label1");

    // Polls until the mailer's arguments are recorded: the quoted path is used as the program, and
    // the option and the link follow it.
    QTRY_COMPARE(
        standIns.calls("mailer"),
        (QList<QStringList>{{"--compose", "mailto:other@example.net?subject=Tessaly%20v_1.0"}}));
    QVERIFY(box.isVisible());
    QVERIFY(catcher.shown().isEmpty());
}

void AboutLinksTest::webLinkWritesTheRedirectPageAndOpensIt() {
    StandIns standIns;
    standIns.addRecorder("xdg-open");
    ScopedEnv temp("TMPDIR", standIns.folder().toLocal8Bit());
    const QString page = privateTempFolder(standIns.folder()) + "/hobrin.htm";
    // The private folder exists beforehand with owner-only permissions and holds an older, longer
    // page; the expected content then shows that the file was rewritten from its start and cut to
    // its new length.
    QVERIFY(QDir().mkdir(QFileInfo(page).path()));
    QFile(QFileInfo(page).path())
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(page, "an older, longer page that must not survive\n");
    MessageBoxCatcher catcher;
    TAboutbox box(nullptr);
    box.show();

    QElapsedTimer clock;
    clock.start();
    clickOn(box, "Label2");

    // The click returns only after at least one second.
    QVERIFY(clock.elapsed() >= 1000);
    // The page's meta refresh points at once to the configured update address.
    QCOMPARE(readFile(page),
             "<HTML>\n"
             "\n"
             "<HEAD><TITLE>Quen</TITLE>\n"
             " <META HTTP-EQUIV=\"Refresh\" CONTENT=\"0; URL=" +
                 QByteArray(veltrace::about_settings::kUpdatePageAddress) +
                 "\">\n"
                 "</HEAD><BODY bgcolor=000000 > </BODY></HTML>\n");
    QTRY_COMPARE(standIns.calls("xdg-open"), QList<QStringList>{{page}});
    // No override cursor is left set, and the box stays open without any message.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(box.isVisible());
    QVERIFY(catcher.shown().isEmpty());
}

void AboutLinksTest::webLinkFailureIsReportedAndTheBoxStays_data() {
    QTest::addColumn<QString>("systemTemp");  // below the test's folder
    QTest::addColumn<bool>("pageIsAFolder");
    QTest::addColumn<QString>("report");  // "@" stands for the private folder
    // The private folder cannot be made below a path that does not exist.
    QTest::newRow("no folder") << "/missing/deeper" << false
                               << "Verzeichnis @ kann nicht erstellt werden.";
    // A folder that carries the page's name keeps the page from being created.
    QTest::newRow("page not writable")
        << "" << true << "Datei @/hobrin.htm kann nicht erstellt werden.";
}

void AboutLinksTest::webLinkFailureIsReportedAndTheBoxStays() {
    QFETCH(QString, systemTemp);
    QFETCH(bool, pageIsAFolder);
    QFETCH(QString, report);
    StandIns standIns;
    standIns.addRecorder("xdg-open");
    const QString tempPath = standIns.folder() + systemTemp;
    ScopedEnv temp("TMPDIR", tempPath.toLocal8Bit());
    const QString folder = privateTempFolder(tempPath);
    if (pageIsAFolder) {
        QVERIFY(QDir().mkpath(folder + "/hobrin.htm"));
        // The private folder gets owner-only permissions, as in the passing test; the expected
        // report then names the page, not the folder.
        QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    MessageBoxCatcher catcher;
    TAboutbox box(nullptr);
    box.show();

    clickOn(box, "Label2");

    // Exactly one critical error box, whose text has the private folder in place of "@".
    QCOMPARE(catcher.shown().size(), 1);
    const MessageBoxCatcher::Shown& shown = catcher.shown().first();
    QCOMPARE(shown.objectName, QString("ErrorReport"));
    QCOMPARE(shown.title, QString("Veltrace for K1205"));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.text, QString(report).replace("@", folder));
    QVERIFY(box.isVisible());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // Waits a little before checking that xdg-open was never called, so that a late start would
    // still be recorded.
    QTest::qWait(100);
    QVERIFY(standIns.calls("xdg-open").isEmpty());
}

QTEST_MAIN(AboutLinksTest)
#include "about_links_test.moc"
