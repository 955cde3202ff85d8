#include "flow/flow_export.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <memory>

#include "common/error.h"
#include "flow/qt_flow_painter.h"
#include "gui/latin1.h"

namespace veltrace {

namespace {

[[noreturn]] void failCreate(const QString& path) {
    throw Error(fileCreateErrorText(toFilePath(path)));
}

// The size of the document drawFlowDocument draws.
QSize documentSize(const FlowStretch& stretch, const LaneSet& lanes, const FlowGeometry& geometry) {
    return QSize(static_cast<int>(geometry.width(lanes.lanes().size()) + 0.5),
                 static_cast<int>(geometry.rowTop(stretch.last - stretch.first) +
                                  geometry.rowHeight / 2 + 0.5));
}

}  // namespace

void saveFlowSvg(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                 std::optional<std::size_t> selectedRow) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failCreate(path);
    }
    // The generator writes a font's size in points, at its resolution of 72 dots per inch: a
    // size in points keeps text and shapes in one unit.
    QFont font = flowFont();
    font.setPointSizeF(font.pixelSize());
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setTitle("Message flow");
    const FlowGeometry geometry = flowGeometry(stretch.log, flowCharWidth(font, &generator));
    const QSize size = documentSize(stretch, lanes, geometry);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    QPainter qpainter(&generator);
    QtFlowPainter painter(qpainter, font);
    drawFlowDocument(stretch, lanes, geometry, selectedRow, painter);
    qpainter.end();
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        failCreate(path);
    }
}

void saveFlowPng(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                 std::optional<std::size_t> selectedRow) {
    const QFont font = flowFont();
    const FlowGeometry geometry = flowGeometry(stretch.log, flowCharWidth(font));
    QImage image(documentSize(stretch, lanes, geometry), QImage::Format_RGB32);
    if (image.isNull()) {
        throw Error("The picture is too large; save fewer messages");
    }
    {
        QPainter qpainter(&image);
        QtFlowPainter painter(qpainter, font);
        drawFlowDocument(stretch, lanes, geometry, selectedRow, painter);
    }
    if (!image.save(path, "PNG")) {
        failCreate(path);
    }
}

void saveFlowText(const QString& path, const FlowStretch& stretch, const LaneSet& lanes) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(toFilePath(path).c_str(), "wb"), &std::fclose);
    if (!file) {
        failCreate(path);
    }
    writeFlowText(stretch, lanes, file.get());
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0) {
        failCreate(path);
    }
}

}  // namespace veltrace
