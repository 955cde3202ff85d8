#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>

#include "gui/designed_place.h"

class QAction;
class QFileDialog;
class QListView;
class ResultLinesModel;
class TFormAwkSelect;

// The window "Awk Result": the output lines of the last script run, linked to the messages by
// their time keys.
class TFormAwkResult : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormAwkResult(QWidget* parent = nullptr);
    ~TFormAwkResult() override;

    // The dialog whose labels name the output file and the log.
    void setScriptDialog(const TFormAwkSelect* dialog);

    // Reads the output file into the list, which then has no selected line. A file that cannot
    // be read is reported and the list keeps its lines. The file must stay as it is while the
    // window shows it: a run writes a new file rather than rewriting this one.
    void loadOutput();

    // Puts the window at its designed place and size.
    void resetPlace() { place_.reset(); }

    // Takes a remembered place and size instead of the designed ones; false, and the designed
    // ones stay, when the bytes hold none.
    bool restoreRememberedGeometry(const QByteArray& geometry) { return place_.restore(geometry); }

    // The folder of the last saved result, where the save dialog opens; while it is empty, the
    // log's folder or the home folder.
    QString saveFolder() const { return saveFolder_; }
    void setSaveFolder(const QString& folder) { saveFolder_ = folder; }
    // Whether the run that wrote the output ended by itself; the caption tells a cancelled
    // run's incomplete output from a complete one.
    void setOutputComplete(bool complete);

    // Selects the first result line that carries key within its first 20 characters, without
    // running the window's own click handling. Does nothing for an empty key or no such line.
    void selectLineCarryingKey(const QByteArray& key);

signals:
    // The user chose a result line whose time key looks for a message: the main window selects
    // the first message with that key, without searching back into this window.
    void timeKeyChosen(const QByteArray& key);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    void FormShow();
    // The output file was cut short: the list empties and the window says so.
    void outputGone();
    void ListBox1Click(int row);
    void mnuSaveClick();
    void mnuCopyLineClick();
    void mnuCopyAllClick();
    void mnuCloseClick();
    int selectedRow() const;

    const TFormAwkSelect* scriptDialog_ = nullptr;
    ResultLinesModel* lines_;
    QListView* ListBox1;
    QFileDialog* SaveDialog1;
    bool selectingByProgram_ = false;
    bool outputComplete_ = true;
    QString saveFolder_;
    veltrace::DesignedPlace place_;
};
