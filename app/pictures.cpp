#include "app/pictures.h"

#include <QString>

// The pictures live in a static library: naming its resource init keeps them linked in.
static void initPictures() {
    Q_INIT_RESOURCE(pictures);
}

QIcon picture(const char* name) {
    static const bool initialised = (initPictures(), true);
    (void)initialised;
    return QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name)));
}
