/*
 * Writes a stretch to SVG, PNG or text through TargetFile, which wraps QSaveFile: bytes go to a
 * temporary file and commit moves it onto path. Any failure to open, write or commit throws Error
 * with the file-creation text for path. A FlowWorkStopped thrown while drawing leaves the
 * QSaveFile uncommitted, and QSaveFile drops uncommitted data when destroyed. SVG and text are
 * written as they are made; PNG is drawn whole into a QImage, and its file is opened only
 * afterwards.
 */
#include "flow/flow_export.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include "common/error.h"
#include "flow/qt_flow_painter.h"
#include "flow/svg_flow_painter.h"
#include "gui/latin1.h"

namespace veltrace {

namespace {

// The width of a character of the SVG document's font, DejaVu Sans Mono at 12 pixels.
constexpr double kSvgCharWidth = 7.2;

[[noreturn]] void failCreate(const QString& path) {
    throw Error(fileCreateErrorText(toFilePath(path)));
}

// The temporary file beside path that becomes path once written whole.
class TargetFile {
public:
    explicit TargetFile(const QString& path) : path_(path), file_(path) {
        if (!file_.open(QIODevice::WriteOnly)) {
            failCreate(path_);
        }
    }
    QSaveFile& device() { return file_; }
    // A write shorter than the bytes given counts as a failure.
    void write(std::string_view bytes) {
        if (file_.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
            failCreate(path_);
        }
    }
    void commit() {
        if (!file_.commit()) {
            failCreate(path_);
        }
    }

private:
    QString path_;
    QSaveFile file_;
};

}  // namespace

void saveFlowSvg(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                 const FlowProgress& progress) {
    TargetFile file(path);
    SvgFlowPainter painter([&file](std::string_view bytes) { file.write(bytes); });
    // No row is selected in an exported document.
    drawFlowDocument(stretch, lanes, flowGeometry(stretch.log, kSvgCharWidth), std::nullopt,
                     painter, progress);
    file.commit();
}

void saveFlowPng(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                 const FlowProgress& progress) {
    const QFont font = flowFont();
    // The geometry is fitted here to size the image; fitting it again inside drawFlowDocument
    // gives the same edgeRoom, so the drawing fills the image exactly.
    const FlowGeometry geometry =
        fittedToLanes(flowGeometry(stretch.log, flowCharWidth(font)), lanes);
    // Adding 0.5 before the cast rounds the pixel sizes to the nearest whole pixel.
    const QSize size(static_cast<int>(geometry.width(lanes.lanes().size()) + 0.5),
                     static_cast<int>(geometry.rowTop(stretch.last - stretch.first) +
                                      geometry.rowHeight / 2 + 0.5));
    QImage image(size, QImage::Format_RGB32);
    // QImage is null when the picture cannot be allocated.
    if (image.isNull()) {
        throw Error("The picture is too large; save fewer messages");
    }
    {
        // The painter lives in its own scope so that it has finished with the image before the
        // image is written.
        QPainter qpainter(&image);
        QtFlowPainter painter(qpainter, font);
        drawFlowDocument(stretch, lanes, geometry, std::nullopt, painter, progress);
    }
    // Opened only after drawing, so a stop during drawing leaves no temporary file.
    TargetFile file(path);
    QImageWriter writer(&file.device(), "png");
    if (!writer.write(image)) {
        failCreate(path);
    }
    file.commit();
}

void saveFlowText(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                  const FlowProgress& progress) {
    TargetFile file(path);
    writeFlowText(
        stretch, lanes, [&file](std::string_view line) { file.write(line); }, progress);
    file.commit();
}

}  // namespace veltrace
