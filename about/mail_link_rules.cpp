/*
 * Plain string edits for the mail link. editHandlerCommand strips the placeholder and quotes from
 * the handler template, and mailLink builds the link that is joined to the result.
 */
#include "about/mail_link_rules.h"

namespace veltrace {

namespace {

void eraseFirst(std::string& text, std::string_view sub) {
    if (const auto at = text.find(sub); at != std::string::npos) {
        text.erase(at, sub.size());
    }
}

}  // namespace

std::string editHandlerCommand(std::string command) {
    eraseFirst(command, "%1");
    constexpr std::string_view kSystemDrive = "%SystemDrive%";
    if (command.find(kSystemDrive) != std::string::npos) {
        eraseFirst(command, kSystemDrive);
        command.insert(0, "C:");
    }
    // Two single removals take out the first two quotes. Example: "\"prog\" -x" becomes "prog -x".
    eraseFirst(command, "\"");
    eraseFirst(command, "\"");
    return command;
}

std::string mailLink(std::string_view address) {
    return "mailto:" + std::string(address) + "?subject=Tessaly%20v_1.0";
}

}  // namespace veltrace
