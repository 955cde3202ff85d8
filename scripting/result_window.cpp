#include "scripting/result_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QListView>
#include <QMenuBar>
#include <QShowEvent>

#include "common/error.h"
#include "common/file_io.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "log/time_key.h"
#include "scripting/result_lines_model.h"
#include "scripting/script_dialog.h"
#include "scripting/script_rules.h"

namespace {

constexpr int kRowHeight = 15;

QFont listFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    return font;
}

}  // namespace

TFormAwkResult::TFormAwkResult(QWidget* parent)
    : QMainWindow(parent), lines_(new ResultLinesModel(this)), ListBox1(new QListView(this)) {
    setObjectName("FormAwkResult");
    setWindowTitle("Awk Result");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QFont windowFont = QApplication::font();
    windowFont.setPixelSize(11);
    setFont(windowFont);
    resetPlace();

    ListBox1->setObjectName("ListBox1");
    ListBox1->setFont(listFont());
    lines_->setCellMetrics(QFontMetrics(ListBox1->font()).horizontalAdvance(QLatin1Char('M')),
                           kRowHeight);
    ListBox1->setModel(lines_);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setTextElideMode(Qt::ElideNone);
    setCentralWidget(ListBox1);
    // A user's choice selects a line; the view making a line current on its own, as it does
    // when it gets the focus, chooses nothing.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selectingByProgram_ && !selected.isEmpty()) {
                    const int row = selected.indexes().first().row();
                    veltrace::runGuarded(this, [&] { ListBox1Click(row); });
                }
            });
    buildMenu();
}

TFormAwkResult::~TFormAwkResult() = default;

void TFormAwkResult::resetPlace() {
    move(192, 107);
    resize(696, 480);
}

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
    addItem(mnuHelp, "mnuHelpme", "Help");
}

void TFormAwkResult::setScriptDialog(const TFormAwkSelect* dialog) {
    scriptDialog_ = dialog;
}

void TFormAwkResult::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window that comes back from the minimised state shows spontaneously and keeps its list.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFormAwkResult::FormShow() {
    loadOutput();
}

void TFormAwkResult::loadOutput() {
    if (scriptDialog_ == nullptr) {
        return;
    }
    veltrace::runGuarded(this, [this] {
        std::string text =
            veltrace::readWholeFile(veltrace::toFilePath(scriptDialog_->outputPath()));
        selectingByProgram_ = true;
        lines_->setText(std::move(text));
        selectingByProgram_ = false;
    });
}

void TFormAwkResult::ListBox1Click(int row) {
    const auto key = veltrace::resultLineLinkKey(lines_->line(static_cast<std::size_t>(row)));
    if (key) {
        emit timeKeyChosen(QByteArray(key->data(), static_cast<qsizetype>(key->size())));
    }
}

void TFormAwkResult::selectLineCarryingKey(const QByteArray& key) {
    const auto found = veltrace::firstLineCarryingKey(
        lines_->lines(), std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
    if (!found) {
        return;
    }
    const QModelIndex index = lines_->index(static_cast<int>(*found));
    selectingByProgram_ = true;
    ListBox1->setCurrentIndex(index);
    selectingByProgram_ = false;
    ListBox1->scrollTo(index);
}

int TFormAwkResult::selectedRow() const {
    const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QString TFormAwkResult::chooseSaveFileName(const QString& proposal) {
    return QFileDialog::getSaveFileName(
        this, QString(), saveFolder_.isEmpty() ? proposal : QDir(saveFolder_).filePath(proposal));
}

void TFormAwkResult::mnuSaveClick() {
    if (scriptDialog_ == nullptr) {
        return;
    }
    const QString path = chooseSaveFileName(veltrace::fromFilePath(
        veltrace::resultSaveName(veltrace::toFilePath(scriptDialog_->logPath()))));
    if (path.isEmpty()) {
        return;
    }
    veltrace::writeWholeFile(veltrace::toFilePath(path), lines_->joinedText());
    saveFolder_ = QFileInfo(path).absolutePath();
}

void TFormAwkResult::mnuCopyLineClick() {
    const int row = selectedRow();
    if (row < 0) {
        throw veltrace::Error(veltrace::listIndexErrorText(row));
    }
    QGuiApplication::clipboard()->setText(
        veltrace::fromLatin1(lines_->line(static_cast<std::size_t>(row))));
}

void TFormAwkResult::mnuCloseClick() {
    hide();
}

void TFormAwkResult::mnuCopyAllClick() {
    QGuiApplication::clipboard()->setText(veltrace::fromLatin1(lines_->joinedText()));
}
