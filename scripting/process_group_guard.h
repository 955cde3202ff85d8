#pragma once

#include <sys/types.h>

// A script runs in a process group of its own, which the program's end would leave running:
// while a guard lives, the program ending by SIGTERM, SIGHUP, SIGINT or exit() ends that group
// first. A signal the program ignores (as under nohup) stays ignored.
namespace veltrace {

class ProcessGroupGuard {
public:
    explicit ProcessGroupGuard(pid_t group);
    ~ProcessGroupGuard();
    ProcessGroupGuard(const ProcessGroupGuard&) = delete;
    ProcessGroupGuard& operator=(const ProcessGroupGuard&) = delete;
};

}  // namespace veltrace
