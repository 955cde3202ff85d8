#pragma once

#include <QString>
#include <QStringList>

namespace veltrace {

// The command template of the desktop's default handler of mail links: the Exec line of the
// desktop file that `xdg-mime` names for x-scheme-handler/mailto, "%1" where the link goes.
// Empty when none is set up or its file is not found.
QString mailHandlerTemplate();

// The program and its arguments for a mail link: the edited template split into words as a
// shell would, without running one, and the link joined to it with nothing between: a word of
// its own after a blank, else the end of the last word. Empty when the template leaves no
// program to start.
QStringList mailLinkCommand(const QString& handlerTemplate, const QString& address);

// Starts the desktop's mail program with a new message to address, without waiting for it.
// Nothing happens, and nothing is reported, when there is no mail program to start.
void openMailLink(const QString& address);

}  // namespace veltrace
