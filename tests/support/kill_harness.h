#pragma once

#include <functional>

namespace testing_support {

// How a child that was to be killed at a random moment ended.
enum class ChildEnd { Killed, Finished, Failed };

// Forks a child that runs `work` and kills it with SIGKILL `delayMicroseconds` after it has begun, as a
// crash or a power cut would stop the program. The clock starts when the child starts its work, so the
// kills spread over the work and not over the fork. A child whose work throws ends Failed.
ChildEnd runAndKill(const std::function<void()>& work, int delayMicroseconds);

// A kill test proves something only when its kills land inside the work that can tear a file, not all
// before it begins or after it ends: `landed` of `trials` kills left the sign of a write under way that
// the test names as `sign`. Fails the test where fewer than `floor` did, and prints the figure.
void expectKillsLandedMidWrite(int landed, int trials, int floor, const char* sign);

}  // namespace testing_support
