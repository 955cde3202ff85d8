#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "flow/flow_document.h"
#include "flow/flow_row_source.h"
#include "flow/lane_set.h"
#include "gui/designed_place.h"

class FlowChartView;
class QAction;

namespace veltrace {
class LogIndex;
}

// The window "Message flow": the messages of the list as a sequence chart, one lane per party
// and one row per message, linked to the list both ways.
class TFormFlow : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormFlow(QWidget* parent = nullptr);
    ~TFormFlow() override;

    // The log whose messages the chart draws; the chart shows all of them until setRows names
    // the list's rows. Set it when a log is opened, before the rows change with it.
    void setLog(const veltrace::LogIndex* log);
    // The list's rows over log, which the chart shows and follows; none: all messages. Both
    // must outlive their use here.
    void setRows(const veltrace::LogIndex* log, veltrace::FlowRowSource* rows);
    // Reads which of the given rows name a 3.Protocol for "Hide layer 2 only", as long work on
    // the open log (with progress, held against changes of the file). Without one the rows are
    // read here at once.
    struct Layer3Read {
        enum class Outcome { Read, Cancelled, LogChanged };
        Outcome outcome = Outcome::Read;
        std::vector<std::size_t> messages;
    };
    using Layer3Reader = std::function<Layer3Read(const veltrace::FlowRowSource&)>;
    void setLayer3Reader(Layer3Reader reader);

    // The list selected message: the chart scrolls to it (or the nearest shown) and marks it.
    void showMessage(std::size_t message);

    // What an export writes: chart rows [first, last) and a sentence that says which.
    struct ExportScope {
        std::size_t first = 0;
        std::size_t last = 0;
        QString description;
    };
    // A picture holds at most a page of messages around the current one; text and SVG hold
    // every message of a filtered list, and a page of an unfiltered long one. The description
    // counts rows from 1.
    ExportScope exportScope(bool picture) const;

    // Each writes the export scope to path, with progress and Cancel once it takes a moment;
    // Cancel, or a log replaced meanwhile, leaves no file under path. Each fails with the
    // file-creation error.
    void saveSvg(const QString& path);
    void savePng(const QString& path);
    void saveText(const QString& path);

    // The folder the save dialog opens in: the last one saved into, else the log's folder,
    // else the home folder.
    QString saveDialogFolder() const;
    QString saveFolder() const { return saveFolder_; }
    void setSaveFolder(const QString& folder) { saveFolder_ = folder; }

    // Takes a remembered place and size instead of the designed ones; false, and the designed
    // ones stay, when the bytes hold none.
    bool restoreRememberedGeometry(const QByteArray& geometry) { return place_.restore(geometry); }
    // Puts the window back at its designed place and size.
    void resetPlace() { place_.reset(); }

    const veltrace::LogIndex* log() const { return log_; }
    FlowChartView* chart() const { return chart_; }
    const veltrace::LaneSet& lanes() const { return lanes_; }
    const veltrace::FlowRowSource* chartRows() const;

    // The longest set that is exported whole when the list is not filtered.
    static constexpr std::size_t kExportPage = 2000;

signals:
    // The user chose this message in the chart.
    void messageChosen(std::size_t message);
    // The chart could not read the log's file as it was indexed, and shows nothing until the
    // log is set again.
    void logUnreadable();

protected:
    void showEvent(QShowEvent* event) override;
    // The file an export goes to, or the empty text when the user cancels; proposal is a full
    // path in the folder to start in.
    virtual QString chooseSaveFileName(const QString& caption, const QString& proposal,
                                       const QString& filter);

private:
    void buildMenu();
    void rebuild();
    // Reads the rows of "Hide layer 2 only"; false when the chart is not to be built now.
    bool readLayer3Rows();
    void rowsChanged();
    void exportWith(const QString& caption, const QString& suffix, const QString& filter,
                    bool picture, void (TFormFlow::*save)(const QString&));
    using SaveFunction = void (*)(const QString&, const veltrace::FlowStretch&,
                                  const veltrace::LaneSet&, const veltrace::FlowProgress&);
    void saveScope(const QString& path, bool picture, SaveFunction save);

    const veltrace::LogIndex* log_ = nullptr;
    veltrace::AllMessagesSource allMessages_;
    veltrace::FlowRowSource* listRows_ = nullptr;
    veltrace::MessageSubsetSource layer3Rows_;
    Layer3Reader layer3Reader_;
    bool readingLayer3_ = false;
    veltrace::LaneSet lanes_;
    FlowChartView* chart_;
    QAction* mnuTeiLanes;
    QAction* mnuHideLayer2;
    std::optional<std::size_t> shownMessage_;
    bool stale_ = true;
    // Counts the logs and row sets given, so that an export learns that its own went away,
    // and the changes of the chart's rows.
    unsigned rowsGeneration_ = 0;
    unsigned chartGeneration_ = 0;
    QString saveFolder_;
    veltrace::DesignedPlace place_;
};
