// The small commands of the main window.
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolBar>

#include "about/about_box.h"
#include "app/find_dialog.h"
#include "app/help_text.h"
#include "app/mail_send.h"
#include "app/main_window.h"
#include "scripting/script_dialog.h"

void TFormLog::FileSend1Execute() {
    QString body;
    if (!RichEdit1->document()->isEmpty()) {
        for (QTextBlock line = RichEdit1->document()->begin(); line.isValid(); line = line.next()) {
            body += line.text() + u'\n';
        }
    }
    sendMailWithBody(body, this);
}

void TFormLog::FileExit1Execute() {
    close();
}

void TFormLog::HelpAbout1Execute() {
    TAboutbox box(this);
    box.exec();
}

void TFormLog::HelpshowExecute() {
    QMessageBox help(QMessageBox::Information, kHelpCaption, kHelpText, QMessageBox::Ok, this);
    help.setObjectName("HelpText");
    help.exec();
}

void TFormLog::runAwkExecute() {
    if (FormAwkSelect != nullptr) {
        FormAwkSelect->exec();
    }
}

void TFormLog::FindExecute() {
    const QRect outer = frameGeometry();
    FindDialog1->move(outer.left() + outer.width() / 2, outer.top() + 20);
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
    FindDialog1->focusText();
}

void TFormLog::mnuToolBarVisibleClick() {
    ToolBar1->setVisible(ToolBar1->isHidden());
    mnuToolBarVisible->setChecked(!ToolBar1->isHidden());
}
