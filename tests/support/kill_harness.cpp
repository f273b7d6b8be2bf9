#include "tests/support/kill_harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace testing_support {

ChildEnd runAndKill(const std::function<void()>& work, int delayMicroseconds) {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(ready[0]);
        const char go = 1;
        if (write(ready[1], &go, 1) != 1) _exit(4);
        try {
            work();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    close(ready[1]);
    char go = 0;
    const ssize_t started = read(ready[0], &go, 1);
    close(ready[0]);
    if (started == 1) std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ChildEnd::Killed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ChildEnd::Finished;
    return ChildEnd::Failed;
}

void expectKillsLandedMidWrite(int landed, int trials, int floor, const char* sign) {
    std::printf("%d of %d kills landed mid-write (%s); at least %d must\n", landed, trials, sign, floor);
    EXPECT_GE(landed, floor) << "too few kills landed while the work was under way (" << sign
                             << "): the test no longer shows what a kill mid-write leaves";
}

}  // namespace testing_support
