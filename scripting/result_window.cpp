/*
 * Shows the script's output file through ResultLinesModel in a list view and turns a user's choice
 * of line into a timeKeyChosen signal. The output loads when the window is shown by the program
 * (not on a spontaneous re-show), or when loadOutput is called directly. selectingByProgram_ lets
 * the selection handler tell the code's own selections from the user's. Save and both copy items
 * first ask the model's checkIntact. A cut-short output reaches outputGone through the event loop,
 * which empties the list and warns. Save streams the model's shared text to a file under a
 * cancellable progress dialog.
 */
#include "scripting/result_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QShowEvent>

#include "common/error.h"
#include "common/file_io.h"
#include "gui/caption_room.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/save_folder.h"
#include "log/row/time_key.h"
#include "scripting/result_lines_model.h"
#include "scripting/result_saving.h"
#include "scripting/script_dialog.h"
#include "scripting/script_rules.h"

namespace {

// Row height handed to the model together with the list font's character width.
constexpr int kRowHeight = 15;
constexpr char kCaption[] = "Awk Result";
// A cancelled run's output ends wherever the run was stopped.
constexpr char kIncompleteCaption[] = "Awk Result - run cancelled, output incomplete";
constexpr char kGoneCaption[] = "Awk Result - output gone";
// Outer place and size, the frame included, as for the main window.
constexpr QRect kDesignedFrame(192, 107, 696, 480);
// Reading a large output shows its progress after this long.
constexpr int kQuietLoadMs = 300;
// Progress dialogs run from 0 to this, so byte counts of any size map into int range.
constexpr int kProgressSteps = 1000;
// Copying more than this to the clipboard takes seconds and several times its size in memory.
constexpr std::size_t kCopyWithoutAsking = std::size_t{64} << 20;

// Computed in double so huge counts do not overflow, e.g. 3 GiB done of 4 GiB gives 750. A whole
// of 0 divides by 1 instead.
int progressStep(std::size_t done, std::size_t whole) {
    return static_cast<int>(kProgressSteps * static_cast<double>(done) /
                            static_cast<double>(std::max<std::size_t>(1, whole)));
}

// Fixed-pitch, so the single 'M' advance measured in the constructor fits every character.
QFont listFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    return font;
}

}  // namespace

// lines_ and ListBox1 are parented to the window; place_ gets the designed frame that resetPlace
// applies.
TFormAwkResult::TFormAwkResult(QWidget* parent)
    : QMainWindow(parent),
      lines_(new ResultLinesModel(this)),
      ListBox1(new QListView(this)),
      place_(this, kDesignedFrame) {
    setObjectName("FormAwkResult");
    setWindowTitle(kCaption);
    QFont windowFont = QApplication::font();
    windowFont.setPixelSize(11);
    setFont(windowFont);
    resetPlace();

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName("SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);

    ListBox1->setObjectName("ListBox1");
    ListBox1->setFont(listFont());
    // The model gets one character width and a row height, e.g. 7 and 15 pixels, as its cell size.
    lines_->setCellMetrics(QFontMetrics(ListBox1->font()).horizontalAdvance(QLatin1Char('M')),
                           kRowHeight);
    ListBox1->setModel(lines_);
    // Uniform sizes let the view skip measuring each row, which matters for very long outputs.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setTextElideMode(Qt::ElideNone);
    setCentralWidget(ListBox1);
    // A user's choice selects a line; the view making a line current on its own, as it does
    // when it gets the focus, chooses nothing.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Only the first selected index counts, and only for selections the code did not
                // make itself.
                if (!selectingByProgram_ && !selected.isEmpty()) {
                    const int row = selected.indexes().first().row();
                    // The click handler runs through runGuarded, like the menu handlers.
                    veltrace::runGuarded(this, [&] { ListBox1Click(row); });
                }
            });
    // Told while the view paints or a handler reads, the news waits for the event loop.
    connect(lines_, &ResultLinesModel::outputCutShort, this, &TFormAwkResult::outputGone,
            Qt::QueuedConnection);
    buildMenu();
}

TFormAwkResult::~TFormAwkResult() = default;

// Each menu and item gets an object name; Save and the copy items run guarded, while Close only
// hides the window.
void TFormAwkResult::buildMenu() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    const auto addItem = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        return item;
    };

    QMenu* mnuFile = MainMenu1->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    connect(addItem(mnuFile, "mnuSave", "&Save Awk Result as ..."), &QAction::triggered, this,
            [this] { veltrace::runGuarded(this, [this] { mnuSaveClick(); }); });
    mnuFile->addSeparator()->setObjectName("N1");
    connect(addItem(mnuFile, "mnuClose", "Close"), &QAction::triggered, this,
            &TFormAwkResult::mnuCloseClick);

    QMenu* mnuEdit = MainMenu1->addMenu("&Edit");
    mnuEdit->setObjectName("mnuEdit");
    connect(addItem(mnuEdit, "mnuCopyLine", "Copy Line"), &QAction::triggered, this,
            [this] { veltrace::runGuarded(this, [this] { mnuCopyLineClick(); }); });
    connect(addItem(mnuEdit, "mnuCopyAll", "Copy all"), &QAction::triggered, this,
            [this] { veltrace::runGuarded(this, [this] { mnuCopyAllClick(); }); });

    QMenu* mnuHelp = MainMenu1->addMenu("Help");
    mnuHelp->setObjectName("mnuHelp");
    // The Help item is added without a connected handler.
    addItem(mnuHelp, "mnuHelpme", "Help");
}

void TFormAwkResult::setScriptDialog(const TFormAwkSelect* dialog) {
    scriptDialog_ = dialog;
}

// Remembered so loadOutput can restore the matching caption after the gone caption was shown.
void TFormAwkResult::setOutputComplete(bool complete) {
    outputComplete_ = complete;
    setWindowTitle(complete ? kCaption : kIncompleteCaption);
}

void TFormAwkResult::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // place_ is told of every show, spontaneous or not, after the base class has handled it.
    place_.shown();
    // A window that comes back from the minimised state shows spontaneously and keeps its list.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFormAwkResult::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Coming back to the window, the user learns at once when the output was cut short.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // checkIntact can emit outputCutShort, which reaches outputGone later through the queued
        // connection.
        lines_->checkIntact();
    }
}

// Empties the list, changes the caption and warns. The warning names the output path, or an empty
// path when no dialog is set.
void TFormAwkResult::outputGone() {
    lines_->clear();
    setWindowTitle(kGoneCaption);
    QMessageBox box(QMessageBox::Warning, kCaption,
                    veltrace::fromFilePath(veltrace::resultGoneText(
                        scriptDialog_ != nullptr ? veltrace::toFilePath(scriptDialog_->outputPath())
                                                 : std::string())),
                    QMessageBox::Ok, this);
    box.setObjectName("ResultOutputGone");
    box.exec();
}

void TFormAwkResult::FormShow() {
    loadOutput();
}

// Nothing is read until setScriptDialog has given the dialog that names the output path.
void TFormAwkResult::loadOutput() {
    if (scriptDialog_ == nullptr) {
        return;
    }
    veltrace::runGuarded(this, [this] {
        const QString path = scriptDialog_->outputPath();
        // With an empty cancel text the progress dialog has no cancel button, so reading cannot be
        // stopped.
        QProgressDialog progress("Reading the result ...", QString(), 0, kProgressSteps, this);
        progress.setObjectName("ResultLoadProgress");
        progress.setWindowTitle(kCaption);
        veltrace::makeRoomForCaption(&progress);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(kQuietLoadMs);
        // Size of the output file, used as the progress denominator; a negative answer counts as
        // 0.
        const auto size = static_cast<std::size_t>(std::max<qint64>(0, QFileInfo(path).size()));
        // While the model reloads, selection changes are the program's. The scope guard clears the
        // flag even when openFile throws.
        selectingByProgram_ = true;
        const auto endSelecting = qScopeGuard([this] { selectingByProgram_ = false; });
        lines_->openFile(veltrace::toFilePath(path), [&](std::size_t bytesRead) {
            progress.setValue(progressStep(bytesRead, size));
        });
        // Puts back the complete or incomplete caption after a gone caption from an earlier
        // output.
        setOutputComplete(outputComplete_);
        lines_->checkIntact();
    });
}

// A line without a link key emits nothing.
void TFormAwkResult::ListBox1Click(int row) {
    const auto key = veltrace::resultLineLinkKey(lines_->line(static_cast<std::size_t>(row)));
    if (key) {
        emit timeKeyChosen(QByteArray(key->data(), static_cast<qsizetype>(key->size())));
    }
}

// The flag is set only around setCurrentIndex so the selection handler ignores this choice;
// scrolling follows it.
void TFormAwkResult::selectLineCarryingKey(const QByteArray& key) {
    const auto found = lines_->firstLineCarryingKey(
        std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
    if (!found) {
        return;
    }
    const QModelIndex index = lines_->index(static_cast<int>(*found));
    selectingByProgram_ = true;
    ListBox1->setCurrentIndex(index);
    selectingByProgram_ = false;
    ListBox1->scrollTo(index);
}

// -1 when nothing is selected.
int TFormAwkResult::selectedRow() const {
    const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// Nothing is saved without a dialog or when the output has been cut short.
void TFormAwkResult::mnuSaveClick() {
    if (scriptDialog_ == nullptr || !lines_->checkIntact()) {
        return;
    }
    // Opens in the last save folder or a folder derived from the log path, and proposes a name
    // made from the log's.
    SaveDialog1->setDirectory(veltrace::saveStartFolder(saveFolder_, scriptDialog_->logPath()));
    SaveDialog1->selectFile(veltrace::fromFilePath(
        veltrace::resultSaveName(veltrace::toFilePath(scriptDialog_->logPath()))));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) {
        return;
    }
    const QString path = SaveDialog1->selectedFiles().first();
    // The save keeps the lines it writes, whatever the list shows meanwhile.
    const std::shared_ptr<const ResultText> text = lines_->text();
    QProgressDialog progress("Saving the result ...", "Cancel", 0, kProgressSteps, this);
    progress.setObjectName("ResultSaveProgress");
    progress.setWindowTitle(kCaption);
    veltrace::makeRoomForCaption(&progress);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kQuietLoadMs);
    // Size of the mapped text, the denominator for the save's progress.
    const std::size_t whole = text->mapping.text().size();
    const SaveOutcome outcome = saveResultText(*text, path, [&](std::size_t written) {
        progress.setValue(progressStep(written, whole));
        // Pressing Cancel makes goOn answer false, so the save returns Stopped.
        return !progress.wasCanceled();
    });
    // Closes the progress dialog before any warning checkIntact may bring.
    progress.reset();
    if (outcome == SaveOutcome::OutputCutShort) {
        // Lets the model report the cut, which queues the gone warning.
        lines_->checkIntact();
        return;
    }
    // Reached after Saved or Stopped, so a stopped save still remembers its folder.
    saveFolder_ = QFileInfo(path).absolutePath();
}

// With no selected row this throws the list index error for -1.
void TFormAwkResult::mnuCopyLineClick() {
    const int row = selectedRow();
    if (row < 0) {
        throw veltrace::Error(veltrace::listIndexErrorText(row));
    }
    if (!lines_->checkIntact()) {
        return;
    }
    QGuiApplication::clipboard()->setText(
        veltrace::fromLatin1(lines_->line(static_cast<std::size_t>(row))));
}

void TFormAwkResult::mnuCloseClick() {
    hide();
}

// Above 64 MiB the user is asked first. For 100 MiB the question says 100 MB, since size >> 20
// drops the remainder.
void TFormAwkResult::mnuCopyAllClick() {
    if (!lines_->checkIntact()) {
        return;
    }
    const std::size_t size = lines_->text()->mapping.text().size();
    if (size > kCopyWithoutAsking) {
        QMessageBox box(
            QMessageBox::Question, kCaption,
            QString("The result is %1 MB long. Copy all of it to the clipboard?").arg(size >> 20),
            QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName("CopyAllLarge");
        // No is the default, so pressing Enter does not start a large copy.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            return;
        }
    }
    QGuiApplication::clipboard()->setText(veltrace::fromLatin1(lines_->joinedText()));
}
