#pragma once

#include <vector>

#include "log/search/colour_rules.h"

// The colour rules as the program's settings remember them; the defaults until the user first
// keeps rules of their own (keeping none is kept too).
std::vector<veltrace::ColourRule> loadColourRules();
void saveColourRules(const std::vector<veltrace::ColourRule>& rules);
