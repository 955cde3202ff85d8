// The main window's commands, its menus and its tool bar, and the small commands' handlers.
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolBar>

#include "about/about_box.h"
#include "app/colour_rules_controller.h"
#include "app/export_controller.h"
#include "app/filter_bar.h"
#include "app/find_controller.h"
#include "app/find_dialog.h"
#include "app/flow_link.h"
#include "app/follow_controller.h"
#include "app/go_to_controller.h"
#include "app/help_text.h"
#include "app/mail_send.h"
#include "app/main_window.h"
#include "calls/form_calls.h"
#include "scripting/script_dialog.h"

// The menus are added before the commands, and each Command's menu entry names its menu by the
// first name given here, so FileOpen1 lands in "File1" and Find in "mnuFind".
void TFormLog::createCommands() {
    // The bar gets an object name so that it can be looked up with findChild like the menus and
    // actions below, which are named too.
    menuBar()->setObjectName("MainMenu1");
    commands_.addMenu("File1", "&File", "Dateibefehle");
    commands_.addMenu("Edit1", "&Edit", "Anweisungen zur Bearbeitung");
    commands_.addMenu("mnuFind", "F&ind", "");
    commands_.addMenu("mnuOptions", "&Options", "");
    commands_.addMenu("Help1", "&Help", "Hilfethemen");

    // In menu order; a command added later goes to the end of its menu.
    const Command commands[] = {
        {.name = "FileNew1",
         .category = "Datei",
         .caption = "&New",
         .hint = "New|Create new file",
         .picture = "blank_page",
         .shortcut = QKeySequence::New,
         .enabled = false,
         .handler = [] {},
         .menu = {"File1", "FileNewItem", "&New"}},
        {.name = "FileOpen1",
         .category = "Datei",
         .caption = "Open",
         .hint = "Open|Open a K1205 LogFile in ASCII format",
         .picture = "folder_open",
         .shortcut = QKeySequence::Open,
         .handler = [this] { FileOpen1Execute(); },
         .menu = {"File1", "FileOpenItem", "&Open"}},
        {.name = "FileReload1",
         .category = "Datei",
         .caption = "Reload",
         .hint = "Reload|Read the log again as it is on disk",
         .shortcut = QKeySequence(Qt::Key_F5),
         .handler = [this] { FileReload1Execute(); },
         .menu = {"File1", "FileReloadItem", "&Reload"}},
        {.name = "FileSave1",
         .category = "Datei",
         .caption = "&Save",
         .hint = "Save|Save current Message in a file",
         .picture = "floppy",
         .shortcut = QKeySequence::Save,
         .enabled = false,
         .handler = [] {},
         .menu = {"File1", "FileSaveItem", "&Save"}},
        {.name = "FileSaveAs1",
         .category = "Datei",
         .caption = "Save &as ...",
         .hint = "Speichern unter|Eine Datei unter einem anderen Namen speichern",
         .enabled = false,
         .handler = [this] { exports_->saveAs(); },
         .menu = {"File1", "FileSaveAsItem", "Save &as ..."}},
        {.name = "ExportRows",
         .category = "Datei",
         .caption = "E&xport rows…",
         .hint = "Export rows|Write the shown rows as CSV or as fixed-width rows",
         .enabled = false,
         .handler = [this] { exports_->exportRows(); },
         .menu = {"File1"}},
        {.name = "FileSend1",
         .category = "Datei",
         .caption = "Sen&den",
         .hint = "Senden|Aktuelle Datei per E-Mail verschicken",
         .picture = "envelope",
         .handler = [this] { FileSend1Execute(); },
         .menu = {"File1", "FileSendItem", "Sen&d", "N1"}},
        {.name = "FileExit1",
         .category = "Datei",
         .caption = "Exit",
         .hint = "Beenden|Das Programm beenden",
         .handler = [this] { close(); },
         .menu = {"File1", "FileExitItem", "&Exit", "N2"}},
        {.name = "EditCut1",
         .category = "Bearbeiten",
         .caption = "&Ausschneiden",
         .hint = "Ausschneiden|Das markierte Objekt in die Zwischenablage verschieben",
         .picture = "scissors",
         .shortcut = QKeySequence::Cut,
         .enabled = false,
         .menu = {"Edit1", "CutItem", "Cu&t"}},
        {.name = "EditCopy1",
         .category = "Bearbeiten",
         .caption = "&Kopieren",
         .hint = "Kopieren|Das markierte Objekt in die Zwischenablage kopieren",
         .picture = "pages",
         .shortcut = QKeySequence::Copy,
         .enabled = false,
         .menu = {"Edit1", "CopyItem", "&Copy"}},
        {.name = "EditPaste1",
         .category = "Bearbeiten",
         .caption = "&Einfügen",
         .hint = "Einfügen|Den Inhalt der Zwischenablage einfügen",
         .picture = "clipboard",
         .shortcut = QKeySequence::Paste,
         .enabled = false,
         .menu = {"Edit1", "PasteItem", "&Paste"}},
        {.name = "ContextMenu",
         .category = "Bearbeiten",
         .caption = "Context menu",
         .hint = "Open the menu of the selected row or of the pane with the focus",
         .shortcut = QKeySequence(Qt::SHIFT | Qt::Key_F10),
         .handler = [this] { openContextMenuExecute(); }},
        {.name = "CopyMessage",
         .category = "Bearbeiten",
         .caption = "Copy &message",
         .hint = "Copy message|Copy the selected message's lines to the clipboard",
         .enabled = false,
         .handler = [this] { exports_->copyMessage(); },
         .menu = {"Edit1"}},
        {.name = "CopyShownRows",
         .category = "Bearbeiten",
         .caption = "Copy shown &rows",
         .hint = "Copy shown rows|Copy the rows the list shows to the clipboard",
         .enabled = false,
         .handler = [this] { exports_->copyShownRows(); },
         .menu = {"Edit1"}},
        {.name = "Find",
         .category = "Find",
         .caption = "Find",
         .hint = "Find String",
         .picture = "magnifier",
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_F),
         .handler = [this] { find_->open(); },
         .menu = {"mnuFind", "mnuFindStr", "&Find"}},
        {.name = "FindNext1",
         .category = "Find",
         .caption = "Find &next",
         .hint = "Find the next match of the find text",
         .shortcut = QKeySequence(Qt::Key_F3),
         .handler = [this] { find_->findNext(true, this); },
         .menu = {"mnuFind", "mnuFindNext", "Find &next"}},
        {.name = "FindPrevious1",
         .category = "Find",
         .caption = "Find &previous",
         .hint = "Find the previous match of the find text",
         .shortcut = QKeySequence(Qt::SHIFT | Qt::Key_F3),
         .handler = [this] { find_->findNext(false, this); },
         .menu = {"mnuFind", "mnuFindPrevious", "Find &previous"}},
        {.name = "FilterMessages1",
         .category = "Find",
         .caption = "Filter messages...",
         .hint = "Show only the matching messages",
         .shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
         .handler = [this] { filterBar_->open(); },
         .menu = {"mnuFind", "mnuFilter", "Fil&ter messages...", ""}},
        {.name = "GoTo1",
         .category = "Find",
         .caption = "Go to...",
         .hint = "Go to a time or a message number",
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_G),
         .handler = [this] { goTo_->ask(); },
         .menu = {"mnuFind", "mnuGoTo", "&Go to..."}},
        {.name = "BackToList",
         .category = "Find",
         .caption = "Back to the &list",
         .hint = "Back to the list|Give the keyboard to the message list, from the filter bar or "
                 "a pane",
         .shortcut = QKeySequence(Qt::Key_F6),
         .handler = [this] { ListBox1->setFocus(); },
         .menu = {"mnuFind"}},
        {.name = "mnuToolBarVisible",
         .category = "Options",
         .caption = "&Toolbar visible",
         .handler = [this] { mnuToolBarVisibleClick(); },
         .checked = true,
         .menu = {"mnuOptions"}},
        {.name = "runAwk",
         .category = "Options",
         .caption = "run Awk",
         .hint = "run AWK script",
         .picture = "awk",
         .handler = [this] { runAwkExecute(); },
         .menu = {"mnuOptions", "Awk1", "run &Awk"}},
        {.name = "showFlow",
         .category = "Options",
         .caption = "Message flow",
         .hint = "Message flow|Show the messages as a sequence chart",
         .picture = "flow",
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_L),
         .handler = [this] { flowLink_->show(); },
         .menu = {"mnuOptions", "Flow1", "Message &flow"}},
        {.name = "showStatistics",
         .category = "Options",
         .caption = "Statistics",
         .hint = "Statistics|Count the shown messages per protocol, message, From and TEI",
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_I),
         .handler = [this] { showStatisticsExecute(); },
         .menu = {"mnuOptions", "Statistics1", "&Statistics"}},
        {.name = "showCalls",
         .category = "Options",
         .caption = "Calls",
         .hint = "Calls|Group the messages into calls, with their state, numbers and cause",
         .shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
         .handler = [this] { showCallsExecute(); },
         .menu = {"mnuOptions", "Calls1", "Ca&lls"}},
        {.name = "mnuOverview",
         .category = "Options",
         .caption = "&Overview",
         .hint = "Overview|Show the whole list beside its scroll bar",
         .checked = true,
         .toggled = [this](bool on) { showOverview(on); },
         .menu = {"mnuOptions"}},
        {.name = "ColourRules",
         .category = "Options",
         .caption = "&Colour rules…",
         .hint = "Colour rules|Colour the messages that queries pick out",
         .handler = [this] { colourRules_->edit(); },
         .menu = {"mnuOptions"}},
        {.name = "CallRules",
         .category = "Options",
         .caption = "Call r&ules…",
         .hint = "Call rules|How the messages are grouped into calls",
         .handler = [this] { FormCalls->editRules(); },
         .menu = {"mnuOptions"}},
        {.name = "mnuFollow",
         .category = "Options",
         .caption = "Follo&w the end of the log",
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_T),
         .checked = false,
         .toggled =
             [this](bool on) {
                 // Only switching on does anything here: the list jumps to the last message at
                 // once. Switching off calls nothing in this handler; the action's check state is
                 // simply left unchecked.
                 if (on) {
                     follow_->showLastMessage();
                 }
             },
         .menu = {"mnuOptions"}},
        {.name = "Helpshow",
         .category = "Hilfe",
         .caption = "Help",
         .shortcut = QKeySequence(Qt::Key_F1),
         .handler = [this] { HelpshowExecute(); },
         .menu = {"Help1", "Help2", "&Help"}},
        {.name = "HelpAbout1",
         .category = "Hilfe",
         .caption = "About &Info...",
         .hint = "Info|Anzeige von Informationen, Versionsnummer und Copyright-Vermerk",
         .handler = [this] { HelpAbout1Execute(); },
         .menu = {"Help1", "HelpAboutItem", "About &Info...", "N3"}},
    };
    // Each command is added in array order. Since a later command goes to the end of its menu,
    // this order is the order the items show up in their menus.
    for (const Command& command : commands) {
        commands_.add(command);
    }
    // The action is looked up by the name the command was given, so this lookup must come after
    // the loop. The pointer is kept so that mnuToolBarVisibleClick can set the check mark to match
    // the tool bar.
    mnuToolBarVisible = commands_.action("mnuToolBarVisible");
}

// The mail body is the text of RichEdit1, one line per text block, each ending in a newline. For
// example, blocks "a" and "b" give "a\nb\n". If the pane is empty the body is empty, and the mail
// is still handed to sendMailWithBody.
void TFormLog::FileSend1Execute() {
    QString body;
    // A QTextDocument always holds at least one block, even when empty. Without this check an
    // empty pane would give a body of a single "\n".
    if (!RichEdit1->document()->isEmpty()) {
        // Blocks are paragraphs, so a long line that the pane only wraps on screen still goes into
        // the body as one line.
        for (QTextBlock line = RichEdit1->document()->begin(); line.isValid(); line = line.next()) {
            body += line.text() + u'\n';
        }
    }
    sendMailWithBody(body, this);
}

// The box lives on the stack: exec blocks until it is closed, and it is destroyed on return.
void TFormLog::HelpAbout1Execute() {
    TAboutbox box(this);
    box.exec();
}

// The object name lets the open help box be found with findChild while exec keeps it modal.
void TFormLog::HelpshowExecute() {
    QMessageBox help(QMessageBox::Information, kHelpCaption, kHelpText, QMessageBox::Ok, this);
    help.setObjectName("HelpText");
    help.exec();
}

// If FormAwkSelect was never set, the command does nothing instead of dereferencing a null
// pointer.
void TFormLog::runAwkExecute() {
    if (FormAwkSelect != nullptr) {
        FormAwkSelect->exec();
    }
}

// isHidden is used rather than isVisible because it reports only the bar's own state. It stays
// correct even while the window itself is not shown.
void TFormLog::mnuToolBarVisibleClick() {
    // The tool bar's visibility is flipped first.
    ToolBar1->setVisible(ToolBar1->isHidden());
    // Then the check mark is set from the bar's new state rather than toggled by itself. This way
    // the menu item and the bar cannot drift apart, whatever the action did to its own check state
    // on the click.
    mnuToolBarVisible->setChecked(!ToolBar1->isHidden());
}
