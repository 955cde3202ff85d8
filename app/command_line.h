#pragma once

#include <QString>
#include <QStringList>

// The file named on the command line: the words after the program path are one name, blanks
// included, as the shell split it (joined by single blanks, then trimmed).
QString commandLineFileName(const QStringList& arguments);

// The path of name, a relative one taken against the folder the program was started from;
// empty when no file (a folder is none) of that name exists.
QString existingCommandLineFile(const QString& name, const QString& startFolder);
