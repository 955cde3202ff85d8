#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class TFormAwkResult;

// The modal dialog "Select Awk script": lists, creates, edits and runs the user's AWK scripts.
// Its hidden labels hold the path of the opened log (Label1) and of the script output (Label2).
class TFormAwkSelect : public QDialog {
    Q_OBJECT
public:
    // programFolder ends with "/"; the scripts live in its "awk/" folder.
    TFormAwkSelect(const QString& programFolder, TFormAwkResult* resultWindow,
                   QWidget* parent = nullptr);

    QString logPath() const;
    void setLogPath(const QString& path);
    QString outputPath() const;

signals:
    // A run is about to start: the main window empties its middle pane.
    void runStarting();

private:
    TFormAwkResult* resultWindow_;
    QLabel* Label1;
    QLabel* Label2;
};
