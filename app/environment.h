#pragma once

// Drops from the environment the XDG base folders that the XDG rules say to ignore: a relative
// path in XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME or XDG_RUNTIME_DIR,
// and relative entries of XDG_DATA_DIRS and XDG_CONFIG_DIRS, so that nothing of the user's is
// put relative to the folder the program was started from. Call it before Qt starts.
void ignoreRelativeXdgFolders();
