// Build tool: draws an SVG picture into a square PNG of the given size.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <cstdio>

// Takes exactly three arguments, the SVG path, a positive whole size and the PNG path; anything
// else prints the usage and returns 2, while a failed read or write returns 1.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool sizeRead = false;
    const int size = arguments.value(2).toInt(&sizeRead);
    if (arguments.size() != 4 || !sizeRead || size <= 0) {
        std::fputs("Usage: veltrace-render-icon SVG SIZE PNG\n", stderr);
        return 2;
    }
    QImageReader reader(arguments[1]);
    // The scaled size is set before read() so the picture is drawn directly at size by size
    // pixels.
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[1]),
                     qPrintable(reader.errorString()));
        return 1;
    }
    if (!image.save(arguments[3], "PNG")) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(arguments[3]));
        return 1;
    }
    return 0;
}
