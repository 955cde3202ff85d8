// Runs one batch file the way the viewer runs a script, then says so on its standard output and
// waits to be ended: a stand-in for the viewer that a test can end in any way during a run.
#include <unistd.h>

#include <QApplication>
#include <cstdio>

#include "scripting/script_run.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        return 2;
    }
    runBatchFile(argv[1], argv[2], nullptr);
    std::puts("ran");
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}
