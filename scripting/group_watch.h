#pragma once

// A script runs in a process group of its own, which would outlive the program that started
// it. A watcher process in that group ends the whole group as soon as the program has ended in
// any way, a crash or kill -9 included: the program holds the one end of a pipe that only the
// kernel closes when the program is gone, and the watcher waits on the other end. The watcher
// ends with the run's first process, so that a finished run leaves nothing behind.
namespace veltrace {

// Makes the pipe, once; called in the program before the run's process is made.
void prepareGroupWatch();

// Called in the run's process after it made its own group and before it runs the shell: starts
// the watcher. Makes only async-signal-safe calls, as befits a child of a threaded program.
void startGroupWatcher();

}  // namespace veltrace
