/*
 * Edits the process environment in place: single-folder XDG variables holding a path that does not
 * start with a slash are unset, and the colon-separated lists keep only their absolute entries, in
 * order.
 */
#include "app/environment.h"

#include <QByteArray>
#include <QByteArrayList>

namespace {

bool isAbsolute(const QByteArray& path) {
    return path.startsWith('/');
}

}  // namespace

void ignoreRelativeXdgFolders() {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        if (qEnvironmentVariableIsSet(name) && !isAbsolute(qgetenv(name))) {
            qunsetenv(name);
        }
    }
    for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        if (!qEnvironmentVariableIsSet(name)) {
            continue;
        }
        QByteArrayList kept;
        // An empty entry is not absolute and is dropped too: "/x::y:/z" becomes "/x:/z".
        for (const QByteArray& folder : qgetenv(name).split(':')) {
            if (isAbsolute(folder)) {
                kept << folder;
            }
        }
        // None left means the defaults, as if the variable were not set.
        if (kept.isEmpty()) {
            qunsetenv(name);
        } else {
            qputenv(name, kept.join(':'));
        }
    }
}
