#pragma once

#include <string>
#include <string_view>

// How the about box's mail link turns the mail handler's command template and the contact
// address into the program to start.
namespace veltrace {

// The handler's command template edited for the link, in this order: the first "%1" is
// removed; if "%SystemDrive%" occurs, its first occurrence is removed and "C:" is put in front
// of the whole command; then the first double quote is removed, twice. A step whose text is
// absent does nothing.
std::string editHandlerCommand(std::string command);

// "mailto:" + address + "?subject=Tessaly%20v_1.0": the subject is a query field, encoded, so
// that it neither becomes part of the address nor splits the command line at its space.
std::string mailLink(std::string_view address);

}  // namespace veltrace
