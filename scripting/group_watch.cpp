#include "scripting/group_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>

namespace veltrace {

namespace {

// Both ends close on exec: no program the viewer starts keeps the pipe open.
int programEnd[2] = {-1, -1};

void closeAllBut(int kept) {
    if (kept > 0) {
        ::syscall(SYS_close_range, 0U, static_cast<unsigned>(kept - 1), 0U);
    }
    ::syscall(SYS_close_range, static_cast<unsigned>(kept + 1), UINT_MAX, 0U);
}

}  // namespace

void prepareGroupWatch() {
    static std::once_flag made;
    std::call_once(made, [] { static_cast<void>(::pipe2(programEnd, O_CLOEXEC)); });
}

void startGroupWatcher() {
    const pid_t run = ::getpid();
    if (programEnd[0] < 0 || ::fork() != 0) {
        return;
    }
    // The watcher goes when the run's first process goes, however that ends; the signal is tied
    // to the thread that made the watcher, which is that process's only thread.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != run) {
        ::_exit(0);
    }
    // Holding no other file, the watcher keeps no pipe of the run open, nor the program's end
    // of its own pipe.
    closeAllBut(programEnd[0]);
    char byte = 0;
    while (::read(programEnd[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::kill(0, SIGKILL);
    ::_exit(0);
}

}  // namespace veltrace
