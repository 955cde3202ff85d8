#pragma once

#include <QString>

#include "log/calls/call_rules.h"

// The call rules the user keeps, in call-rules.json of the veltrace folder in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), beside the program's settings.
QString callRulesPath();
// The rules kept there; the defaults while there is no such file. Fails with InvalidCallRules
// naming the file when it holds no valid rules, or with the file error when it cannot be read.
veltrace::CallRules loadCallRules();
// Keeps rules there, the file replaced only once it is whole; fails with the file-create error.
void saveCallRules(const veltrace::CallRules& rules);
