#pragma once

#include <QString>

// Where the user's AWK scripts live. Run from its build folder or from a portable copy, the
// program keeps them in "awk/" beside itself. Installed, where that folder is missing or not
// writable, each user has a folder of their own below the data home, filled from the ready
// scripts the installation brings in "<program folder>/../share/veltrace/awk/".

// The script folder of the program in programFolder (which ends with "/"), ending with "/";
// empty for an installed program run without a home folder.
QString scriptFolder(const QString& programFolder);

// The ready scripts and help page of an installed program, ending with "/".
QString readyScriptFolder(const QString& programFolder);

// Makes the user's own script folder when the program is installed and copies into it every
// ready file it lacks; a file that is there already stays as it is. A folder that cannot be
// made or a file that cannot be copied fails with an error naming it. Beside the program
// nothing is made: a missing folder there is reported by whoever enters it.
void prepareScriptFolder(const QString& programFolder);
