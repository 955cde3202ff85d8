#include <gtest/gtest.h>

#include <string>

#include "about/desktop_entry.h"
#include "about/mail_link_rules.h"

namespace veltrace {
namespace {

TEST(MailLinkRules, EditsTheHandlerCommandInItsThreeSteps) {
    struct Case {
        std::string command;
        std::string edited;
    };
    const Case cases[] = {
        {R"("%SystemDrive%\Mail\mail.exe" /m:%1)", R"(C:\Mail\mail.exe /m:)"},
        {"", ""},
        {"mailer --compose ", "mailer --compose "},
        {"thunderbird %1", "thunderbird "},
        // "C:" goes in front of everything, not where the drive reference was.
        {R"(start %SystemDrive%\mail.exe)", R"(C:start \mail.exe)"},
        {"mailer %1 %1", "mailer  %1"},
        {R"("a" "b" %1)", R"(a "b" )"},
        {R"(x" "%SystemDrive%y%SystemDrive%)", R"(C:x y%SystemDrive%)"},
        // "%1" goes first, so a drive reference it was part of is no longer one.
        {"%SystemDrive%1", "%SystemDrive"},
        {"%%11", "%1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editHandlerCommand(c.command), c.edited) << "command: " << c.command;
    }
}

TEST(MailLinkRules, LinkCarriesTheSubjectAsAnEncodedQueryField) {
    EXPECT_EQ(mailLink("someone@example.org"),
              "mailto:someone@example.org?subject=Tessaly%20v_1.0");
}

TEST(DesktopEntry, ExecLineBecomesTheCommandTemplate) {
    struct Case {
        std::string file;
        std::string command;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nName=Mail\nExec=thunderbird %u\n", "thunderbird %1"},
        {"[Desktop Entry]\r\nExec = evolution %U\r\nType=Application\r\n", "evolution %1"},
        {"[Desktop Entry]\nExec=claws-mail --compose %u", "claws-mail --compose %1"},
        // Codes for files, icons and names have nothing to stand for; "%%" is a percent sign.
        {"[Desktop Entry]\nExec=kmail %i %c %k %u\n", "kmail    %1"},
        {"[Desktop Entry]\nExec=sh -c \"echo 100%%\" %u\n", "sh -c \"echo 100%\" %1"},
        {"[Desktop Entry]\nExec=/opt/my\\smail\\\\bin %u\n", "/opt/my mail\\bin %1"},
        // Only the main group counts, and only the key named Exec.
        {"[Desktop Action compose]\nExec=other\n[Desktop Entry]\nTryExec=try\nExec=mail %u\n",
         "mail %1"},
        {"[Desktop Entry]\nName=Mail\n[Desktop Action compose]\nExec=other %u\n", ""},
        {"Exec=outside %u\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mailCommandTemplate(c.file), c.command) << "file: " << c.file;
    }
}

}  // namespace
}  // namespace veltrace
