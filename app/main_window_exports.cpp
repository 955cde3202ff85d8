// Save as, Export rows and the copies of the list: they need an open log.
#include "app/export_controller.h"
#include "app/main_window.h"

void TFormLog::createExports() {
    LogWork& work = *this;
    exports_ = std::make_unique<ExportController>(this, work, *this, StatusBar);
    connect(this, &TFormLog::logOpened, this, [this] {
        for (const char* name : {"FileSaveAs1", "ExportRows", "CopyMessage", "CopyShownRows"}) {
            commands_.action(name)->setEnabled(true);
        }
    });
}
