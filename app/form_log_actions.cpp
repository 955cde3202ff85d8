/*
 * Creates the main window's commands from descriptions, one call per command. Each description
 * gives an object name, a category, a caption, a "short|long" hint, an initial enabled state, an
 * optional picture and a shortcut. createAction applies them and adds each action to the window,
 * so its shortcut works while that window is active. all() lists the same fifteen actions for code
 * that treats them together.
 */
#include "app/form_log_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "app/hint.h"
#include "app/pictures.h"

namespace {

// Strings are UTF-8 so that captions and hints can hold non-ASCII letters; picture may be null for
// a command without an icon.
struct ActionDescription {
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    bool enabled;
    const char* picture;
    QKeySequence shortcut;
};

QAction* createAction(QWidget* window, const ActionDescription& description) {
    auto* action = new QAction(QString::fromUtf8(description.caption), window);
    action->setObjectName(description.name);
    // The category is stored as a dynamic property under the name "category" for later grouping.
    action->setProperty("category", QString::fromUtf8(description.category));
    // setHint turns the short part into the tool tip and the long part into the status tip.
    setHint(action, QString::fromUtf8(description.hint));
    action->setEnabled(description.enabled);
    if (description.picture != nullptr) {
        action->setIcon(picture(description.picture));
    }
    action->setShortcut(description.shortcut);
    // Adding the action to window makes its shortcut active in that window; the window is also its
    // parent.
    window->addAction(action);
    return action;
}

}  // namespace

QList<QAction*> FormLogActions::all() const {
    // A command added to FormLogActions must be listed here too, or code working through all()
    // will not see it.
    return {FileNew1,   FileOpen1, FileReload1, FileSave1, FileSaveAs1,
            FileSend1,  FileExit1, EditCut1,    EditCopy1, EditPaste1,
            HelpAbout1, Helpshow,  runAwk,      Find,      showFlow};
}

FormLogActions createFormLogActions(QWidget* window) {
    auto make = [window](const ActionDescription& description) {
        return createAction(window, description);
    };
    FormLogActions actions;
    // New, Save and the three Edit commands start disabled; the rest are enabled from creation.
    actions.FileNew1 = make({"FileNew1", "Datei", "&New", "New|Create new file", false,
                             "blank_page", QKeySequence::New});
    actions.FileOpen1 =
        make({"FileOpen1", "Datei", "Open", "Open|Open a K1205 LogFile in ASCII format", true,
              "folder_open", QKeySequence::Open});
    // F5 is the only reload key; no standard key sequence is used for it.
    actions.FileReload1 =
        make({"FileReload1", "Datei", "Reload", "Reload|Read the log again as it is on disk", true,
              nullptr, QKeySequence(Qt::Key_F5)});
    actions.FileSave1 = make({"FileSave1", "Datei", "&Save", "Save|Save current Message in a file",
                              false, "floppy", QKeySequence::Save});
    // The empty braces give an empty QKeySequence, which means no shortcut.
    actions.FileSaveAs1 = make({"FileSaveAs1",
                                "Datei",
                                "Save &as ...",
                                "Speichern unter|Eine Datei unter einem anderen Namen speichern",
                                true,
                                nullptr,
                                {}});
    actions.FileSend1 = make({"FileSend1",
                              "Datei",
                              "Sen&den",
                              "Senden|Aktuelle Datei per E-Mail verschicken",
                              true,
                              "envelope",
                              {}});
    actions.FileExit1 =
        make({"FileExit1", "Datei", "Exit", "Beenden|Das Programm beenden", true, nullptr, {}});
    actions.EditCut1 = make({"EditCut1", "Bearbeiten", "&Ausschneiden",
                             "Ausschneiden|Das markierte Objekt in die Zwischenablage verschieben",
                             false, "scissors", QKeySequence::Cut});
    actions.EditCopy1 = make({"EditCopy1", "Bearbeiten", "&Kopieren",
                              "Kopieren|Das markierte Objekt in die Zwischenablage kopieren", false,
                              "pages", QKeySequence::Copy});
    actions.EditPaste1 = make({"EditPaste1", "Bearbeiten", "&Einfügen",
                               "Einfügen|Den Inhalt der Zwischenablage einfügen", false,
                               "clipboard", QKeySequence::Paste});
    actions.HelpAbout1 =
        make({"HelpAbout1",
              "Hilfe",
              "About &Info...",
              "Info|Anzeige von Informationen, Versionsnummer und Copyright-Vermerk",
              true,
              nullptr,
              {}});
    // An empty hint has no bar, so splitHint returns empty tool and status tips.
    actions.Helpshow = make({"Helpshow", "Hilfe", "Help", "", true, nullptr, Qt::Key_F1});
    // A hint without a bar, such as "run AWK script", serves as both the tool tip and the status
    // tip.
    actions.runAwk = make({"runAwk", "Options", "run Awk", "run AWK script", true, "awk", {}});
    actions.Find = make({"Find", "Find", "Find", "Find String", true, "magnifier", {}});
    // Ctrl+L is written out because no standard key sequence applies; the help text names the same
    // key.
    actions.showFlow = make({"showFlow", "Options", "Message flow",
                             "Message flow|Show the messages as a sequence chart", true, "flow",
                             QKeySequence(Qt::CTRL | Qt::Key_L)});
    return actions;
}
