#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <cstddef>

#include "gui/designed_place.h"
#include "statistics/statistics_counting.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class StatisticsChart;

// The window "Statistics": what the list's messages are made of, counted per protocol and
// message of each layer, per From and per TEI, with each count's share of the messages; their
// first and last time and rate; and a chart of them over time. Counts the list's rows again
// whenever they change and counts on when rows are added, in steps, with progress and Cancel.
class TFormStatistics : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormStatistics(QWidget* parent = nullptr);

    // The log that is open whenever asked, and the list's rows over it; both outlive the window.
    void setSource(StatisticsCounting::LogSource log, const MessageFilter* rows);

    // Each writes what is counted to path, through a temporary file that becomes path once whole:
    // the counts as CSV, or the chart as a picture. Each fails with the file-creation error.
    void saveCsv(const QString& path);
    void savePng(const QString& path);
    void saveSvg(const QString& path);

    // The folder the save dialog opens in: the last one saved into, else the log's folder,
    // else the home folder.
    QString saveDialogFolder() const;
    QString saveFolder() const { return saveFolder_; }
    void setSaveFolder(const QString& folder) { saveFolder_ = folder; }

    bool restoreRememberedGeometry(const QByteArray& geometry) { return place_.restore(geometry); }
    void resetPlace() { place_.reset(); }

    const StatisticsCounting& counting() const { return *counting_; }
    StatisticsCounting& counting() { return *counting_; }
    StatisticsChart* chart() const { return chart_; }
    QTreeWidget* tree() const { return tree_; }

    // The size of the chart in a saved picture.
    static constexpr QSize kPictureSize{1000, 400};

signals:
    // The user asked for the messages of a count: a query term such as m3:SETUP.
    void filterRequested(const QString& term);
    // The user chose this message in the chart.
    void messageChosen(std::size_t message);
    // The log could not be read as it was indexed.
    void logUnreadable();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The file an export goes to, or the empty text when the user cancels.
    virtual QString chooseSaveFileName(const QString& caption, const QString& proposal,
                                       const QString& filter);

private:
    void buildMenu();
    void rowsChanged();
    void rowsGrew();
    void countAgain();
    veltrace::ChartSlicing slicingFor(veltrace::RowField stackBy) const;
    void showProgress();
    void fillTree();
    void exportWith(const QString& caption, const QString& suffix, const QString& filter,
                    void (TFormStatistics::*save)(const QString&));

    StatisticsCounting* counting_ = nullptr;
    StatisticsCounting::LogSource log_;
    const MessageFilter* rows_ = nullptr;
    QLabel* summary_;
    QComboBox* stackBy_;
    QTreeWidget* tree_;
    StatisticsChart* chart_;
    QLabel* progressText_;
    QProgressBar* progressBar_;
    QPushButton* cancel_;
    QElapsedTimer treeFilled_;
    bool stale_ = true;
    // The count stopped on a log that no longer reads as it was indexed.
    bool unreadable_ = false;
    veltrace::DesignedPlace place_;
    QString saveFolder_;
};
