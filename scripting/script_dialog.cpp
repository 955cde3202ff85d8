/*
 * Lists the .awk files of the script folder, or of the start-up folder when there is none, and
 * runs, edits, creates and opens them. A run enters the listed folder, takes the batch-folder and
 * output locks, writes the batch file, removes the old output, runs the batch file and then shows
 * the result window. The hidden labels hold the log path (Label1) and output path (Label2), which
 * the result window reads back through its dialog pointer. Several steps change the process's
 * current folder, so relative paths such as the batch file name depend on which folder was entered
 * last.
 */
#include "scripting/script_dialog.h"

#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cerrno>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/file_io.h"
#include "common/temp_dir.h"
#include "gui/desktop_opener.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/screen_fit.h"
#include "gui/stay_above.h"
#include "scripting/result_window.h"
#include "scripting/run_lock.h"
#include "scripting/script_folder.h"
#include "scripting/script_rules.h"

namespace {

// Longest name the new-script field accepts.
constexpr int kLongestEnteredName = 255;
constexpr int kScriptRowHeight = 16;

// Rows as high as their 16 pixel pictures, whatever the style would add.
class ScriptRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the style's width but forces every row to 16 pixels high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kScriptRowHeight};
    }
};

// The batch file of the current folder is replaced whole: a shell that still reads the last
// one, such as the run of a copy of the program that was killed, reads it to its end and never
// a part of this one.
void writeBatchFile(const std::string& text) {
    // A relative name, so the file lands in the current folder; the run enters the listed folder
    // first. Failure to open, a short write or a failed commit throws.
    QSaveFile file(veltrace::kBatchFileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        throw veltrace::Error(veltrace::fileCreateErrorText(veltrace::kBatchFileName));
    }
}

// Changes the process's current folder; the errno of a failed chdir goes into the error text.
void enterFolder(const QString& folder) {
    const std::string path = veltrace::toFilePath(folder);
    if (::chdir(path.c_str()) != 0) {
        throw veltrace::Error(veltrace::folderErrorText(path, errno));
    }
}

}  // namespace

// listFolder_ starts as the folder current at construction; FormCreate replaces it when a script
// folder exists.
TFormAwkSelect::TFormAwkSelect(const QString& programFolder, TFormAwkResult* resultWindow,
                               QWidget* parent)
    : QDialog(parent),
      programFolder_(programFolder),
      scriptFolder_(scriptFolder(programFolder)),
      listFolder_(QDir::currentPath()),
      resultWindow_(resultWindow),
      FileListBox1(new QListWidget(this)),
      Label1(new QLabel("Label1", this)),
      Label2(new QLabel("Label2", this)) {
    setObjectName("FormAwkSelect");
    setWindowTitle("Select Awk script");
    QFont font = QApplication::font();
    font.setPixelSize(11);
    setFont(font);
    // A fixed 461 by 190 pixels, placed at 192, 107.
    setFixedSize(461, 190);
    move(192, 107);

    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->setGeometry(128, 8, 201, 137);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    FileListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileListBox1->setUniformItemSizes(true);
    FileListBox1->setIconSize(QSize(16, 16));
    FileListBox1->setItemDelegate(new ScriptRowDelegate(FileListBox1));

    QPushButton* btnRunAwk = addButton("btnRunAwk", "Run Awk", 344, 8, 97, 41);
    btnRunAwk->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    btnRunAwk->setDefault(true);
    QPushButton* btnEditAwk = addButton("btnEditAwk", "Edit Awk", 16, 8, 97, 41);
    btnEditAwk->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    QPushButton* btnExplorer = addButton("btnExplorer", "Explorer", 16, 56, 97, 41);
    btnExplorer->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    QPushButton* btnCancel = addButton("btnCancel", "Cancel", 344, 56, 97, 41);
    btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    QPushButton* btnNewAwk = addButton("btnNewAwk", "&New Awk", 16, 104, 97, 41);
    btnNewAwk->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    QPushButton* btnHelpAwk = addButton("btnHelpAwk", "&Help Awk", 344, 104, 97, 41);
    btnHelpAwk->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    QPushButton* btnUpdateFiles = addButton("btnUpdateFiles", "Update FileList", 128, 152, 121, 17);

    setTabOrder(FileListBox1, btnRunAwk);
    setTabOrder(btnRunAwk, btnEditAwk);
    setTabOrder(btnEditAwk, btnExplorer);
    setTabOrder(btnExplorer, btnCancel);
    setTabOrder(btnCancel, btnNewAwk);
    setTabOrder(btnNewAwk, btnHelpAwk);
    setTabOrder(btnHelpAwk, btnUpdateFiles);

    // Wraps a member handler so each button click runs it through runGuarded.
    const auto guarded = [this](void (TFormAwkSelect::*handler)()) {
        return [this, handler] { veltrace::runGuarded(this, [&] { (this->*handler)(); }); };
    };
    connect(btnRunAwk, &QPushButton::clicked, this, guarded(&TFormAwkSelect::btnRunAwkClick));
    connect(btnEditAwk, &QPushButton::clicked, this, guarded(&TFormAwkSelect::btnEditAwkClick));
    connect(btnExplorer, &QPushButton::clicked, this, guarded(&TFormAwkSelect::btnExplorerClick));
    // Cancel closes the dialog without a guard.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNewAwk, &QPushButton::clicked, this, guarded(&TFormAwkSelect::btnNewAwkClick));
    connect(btnHelpAwk, &QPushButton::clicked, this, guarded(&TFormAwkSelect::btnHelpAwkClick));
    connect(btnUpdateFiles, &QPushButton::clicked, this,
            guarded(&TFormAwkSelect::btnUpdateFilesClick));

    Label1->setObjectName("Label1");
    Label2->setObjectName("Label2");
    Label1->move(16, 152);
    Label2->move(256, 152);
    // Never shown: the labels only store the log and output paths.
    Label1->hide();
    Label2->hide();

    // Gives the result window its pointer back to this dialog.
    setResultWindow(resultWindow);
    veltrace::runGuarded(this, [this] { FormCreate(); });
}

void TFormAwkSelect::setResultWindow(TFormAwkResult* resultWindow) {
    resultWindow_ = resultWindow;
    if (resultWindow_ != nullptr) {
        resultWindow_->setScriptDialog(this);
    }
}

QPushButton* TFormAwkSelect::addButton(const char* name, const QString& caption, int left, int top,
                                       int width, int height) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(left, top, width, height);
    return button;
}

QString TFormAwkSelect::logPath() const {
    return Label1->text();
}

void TFormAwkSelect::setLogPath(const QString& path) {
    Label1->setText(path);
}

QString TFormAwkSelect::outputPath() const {
    return Label2->text();
}

void TFormAwkSelect::selectScript(const QString& name) {
    const QList<QListWidgetItem*> found = FileListBox1->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) {
        FileListBox1->setCurrentItem(found.first());
    }
}

// scriptFolder_ ends with a separator: chopped(1) turns "/x/scripts/" into "/x/scripts". After
// listing, the current folder becomes programFolder_.
void TFormAwkSelect::FormCreate() {
    prepareScriptFolder(programFolder_);
    // Without a script folder the dialog lists the folder the program was started from.
    if (scriptFolder_.isEmpty()) {
        return;
    }
    const QString folder = scriptFolder_.chopped(1);
    enterFolder(folder);
    listFolder_ = folder;
    readEntries();
    if (FileListBox1->count() > 0) {
        FileListBox1->setCurrentRow(0);
    }
    enterFolder(programFolder_);
}

// The dialog is placed before showing and kept on screen after.
void TFormAwkSelect::showEvent(QShowEvent* event) {
    // Opened while the result window is shown, the dialog opens above it, never hidden below.
    veltrace::openAbove(this, resultWindow_);
    QDialog::showEvent(event);
    veltrace::keepOnScreen(this);
    // Without its script folder the dialog lists the folder that was current at start-up, read
    // when it is first needed.
    if (!entriesRead_ && !event->spontaneous()) {
        veltrace::runGuarded(this, [this] { readEntries(); });
    }
}

// The current folder is left at listFolder_. Only plain files matching *.awk are listed, sorted by
// name ignoring case.
void TFormAwkSelect::readEntries() {
    enterFolder(listFolder_);
    const QStringList names =
        QDir(listFolder_).entryList({"*.awk"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    FileListBox1->clear();
    const QIcon document = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& name : names) {
        FileListBox1->addItem(new QListWidgetItem(document, name));
    }
    entriesRead_ = true;
}

// Empty when no row is selected.
QString TFormAwkSelect::selectedEntry() const {
    const QList<QListWidgetItem*> selected = FileListBox1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QString TFormAwkSelect::selectedPath() const {
    const QString entry = selectedEntry();
    if (entry.isEmpty()) {
        return {};
    }
    // Avoids a doubled slash: "/" and "a.awk" give "/a.awk".
    return listFolder_.endsWith('/') ? listFolder_ + entry : listFolder_ + "/" + entry;
}

void TFormAwkSelect::btnRunAwkClick() {
    // Without a selected script the user is told and nothing runs.
    const QString script = selectedEntry();
    if (script.isEmpty()) {
        QMessageBox box(QMessageBox::Information, "No script specified",
                        "No Awk script selected, select one please.", QMessageBox::Ok, this);
        box.setObjectName("NoScriptSelected");
        box.exec();
        return;
    }
    // The folder to return to after the run.
    const QString rememberedFolder = QDir::currentPath();
    enterFolder(listFolder_);
    const std::string tempDir = veltrace::getTempDir(veltrace::kTempDirErrorFormat);
    // Label2 gets the output path before anything reads it; the temporary folder path is joined
    // directly with the file name, so it ends with a separator.
    Label2->setText(veltrace::fromFilePath(tempDir + veltrace::kOutputFileName));
    // Held until the result window has taken this run's output: no other copy of the program
    // writes the batch file or the output file meanwhile. The batch file's lock is its folder,
    // which every copy that shares the file shares, whatever its temporary folder.
    veltrace::RunLock batchLock(".");
    veltrace::RunLock outputLock(tempDir + veltrace::kRunLockFileName);
    // When the locks are not taken, the folder is restored and nothing runs.
    if (!waitForRunLocks(batchLock, outputLock, this)) {
        enterFolder(rememberedFolder);
        return;
    }
    writeBatchFile(veltrace::batchFileText(veltrace::toFilePath(script),
                                           veltrace::toFilePath(logPath()),
                                           veltrace::toFilePath(outputPath())));
    // The run writes a new file: a result window still showing the last output keeps reading
    // the bytes it has, which rewriting the file in place would take away.
    ::unlink(veltrace::toFilePath(outputPath()).c_str());
    emit runStarting();
    // The batch file runs in the current folder, which is listFolder_ here.
    const ScriptRunOutcome outcome = ExecNewProcess(veltrace::kBatchFileName);
    if (outcome.failed()) {
        reportRunFailure(script, outcome);
    }
    enterFolder(rememberedFolder);
    // Complete unless the run was cancelled. The locks go only at the end of this method, after
    // the result window has loaded the output.
    showResultWindow(!outcome.cancelled);
    // Closes this dialog once the result is shown.
    reject();
}

// Plain text, so the script name and error output are shown as written.
void TFormAwkSelect::reportRunFailure(const QString& script, const ScriptRunOutcome& outcome) {
    QMessageBox box(QMessageBox::Warning, "Awk script failed",
                    veltrace::fromFilePath(
                        veltrace::runFailureText(veltrace::toFilePath(script), outcome.exitStatus)),
                    QMessageBox::Ok, this);
    box.setObjectName("ScriptRunFailed");
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(veltrace::fromFilePath(veltrace::shownErrorOutput(outcome.errorOutput)));
    // gawk marks the place of an error with a "^" below the line it quotes, which only a
    // fixed-pitch font keeps in place.
    if (auto* errorLines = box.findChild<QLabel*>("qt_msgbox_informativelabel")) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(12);
        errorLines->setFont(font);
        errorLines->setTextFormat(Qt::PlainText);
        errorLines->setObjectName("ScriptErrorOutput");
    }
    box.exec();
}

ScriptRunOutcome TFormAwkSelect::ExecNewProcess(const QString& batchFile) {
    return runBatchFile(batchFile, QDir::currentPath(), this);
}

// Does nothing when no result window is set.
void TFormAwkSelect::showResultWindow(bool outputComplete) {
    if (resultWindow_ == nullptr) {
        return;
    }
    resultWindow_->setOutputComplete(outputComplete);
    // Showing loads the output only when the window was hidden; the user expects to see the
    // run just made in a window that was already open.
    if (resultWindow_->isVisible()) {
        resultWindow_->loadOutput();
    } else {
        resultWindow_->show();
    }
    resultWindow_->raise();
    resultWindow_->activateWindow();
    // A minimised window is restored after being raised.
    if (resultWindow_->isMinimized()) {
        resultWindow_->showNormal();
    }
}

// With no selected script nothing opens.
void TFormAwkSelect::btnEditAwkClick() {
    const QString path = selectedPath();
    if (!path.isEmpty()) {
        veltrace::openWithDesktop(path, this);
    }
}

void TFormAwkSelect::btnExplorerClick() {
    veltrace::openWithDesktop(listFolder_, this);
}

void TFormAwkSelect::btnNewAwkClick() {
    // Names already listed, from which a name not yet taken is proposed.
    std::vector<std::string> listed;
    for (int i = 0; i < FileListBox1->count(); ++i) {
        listed.push_back(veltrace::toFilePath(FileListBox1->item(i)->text()));
    }
    QInputDialog input(this);
    input.setObjectName("NewScriptName");
    input.setWindowTitle("Please enter a new Filename");
    input.setLabelText("New Filename:");
    input.setInputMode(QInputDialog::TextInput);
    input.setTextValue(veltrace::fromFilePath(veltrace::proposedScriptName(listed)));
    if (auto* edit = input.findChild<QLineEdit*>()) {
        edit->setMaxLength(kLongestEnteredName);
        edit->selectAll();
    }
    input.adjustSize();
    if (const QScreen* screen = input.screen()) {
        // The input dialog is centred on its screen after being sized.
        input.move(screen->geometry().center() - input.rect().center());
    }
    if (input.exec() != QDialog::Accepted) {
        return;
    }

    // The new script's text carries the current date and time in the system locale's formats, as
    // Latin-1.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const std::string text = veltrace::newScriptText(
        veltrace::toLatin1(locale.toString(now.date(), QLocale::ShortFormat)),
        veltrace::toLatin1(locale.toString(now.time(), QLocale::LongFormat)));
    // New scripts always go to the script folder, whatever folder the list shows.
    const QString path =
        scriptFolder_ +
        veltrace::fromFilePath(veltrace::scriptFileName(veltrace::toFilePath(input.textValue())));
    const QFileInfo existing(path);
    // Only an existing non-folder asks for confirmation; declining leaves the file alone.
    if (existing.exists() && !existing.isDir() && !confirmReplacing(path)) {
        return;
    }
    // After writing, the script opens on the desktop and the list is read again.
    veltrace::writeWholeFile(veltrace::toFilePath(path), text);
    veltrace::openWithDesktop(path, this);
    readEntries();
}

bool TFormAwkSelect::confirmReplacing(const QString& path) {
    QMessageBox box(QMessageBox::Question, "Please enter a new Filename",
                    path + " already exists.\nDo you want to replace it?",
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("ReplaceScript");
    box.setDefaultButton(QMessageBox::No);
    // True only for Yes; No is the default button.
    return box.exec() == QMessageBox::Yes;
}

void TFormAwkSelect::btnHelpAwkClick() {
    // The gawk help page inside the script folder.
    veltrace::openWithDesktop(scriptFolder_ + "help/gawk.html", this);
}

void TFormAwkSelect::btnUpdateFilesClick() {
    // Re-reads the list and selects its first row when there is one.
    readEntries();
    if (FileListBox1->count() > 0) {
        FileListBox1->setCurrentRow(0);
    }
}
