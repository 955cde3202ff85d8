#pragma once

class TFormLog;

// For the benchmark: with VELTRACE_OPEN_TIMING set in the environment, the program prints
// "first message shown after N ms" to the error output once the log of its command line is
// shown, counted from the start of the process, and ends.
void watchOpenTimingIfAsked(TFormLog& formLog);
