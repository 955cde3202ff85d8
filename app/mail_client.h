#pragma once

#include <QString>
#include <optional>

// The user's mail client, reached through `xdg-email`. The program is looked up on the first
// send and kept: a mail client installed later is seen only by the next run.
class MailClient {
public:
    // Opens a new, unaddressed mail with body in the client's own window and waits until the
    // client is done with it. True on success, that is when xdg-email was found and ended with
    // exit status 0.
    bool send(const QString& body);

private:
    std::optional<QString> program_;
};
