#pragma once

#include <functional>

namespace testing_support {

// How a child that was to be killed at a random moment ended.
enum class ChildEnd { Killed, Finished, Failed };

// Forks a child that runs `work` and kills it with SIGKILL `delayMicroseconds` after it has begun, as a
// crash or a power cut would stop the program. The clock starts when the child starts its work, so the
// kills spread over the work and not over the fork. A child whose work throws ends Failed.
ChildEnd runAndKill(const std::function<void()>& work, int delayMicroseconds);

}  // namespace testing_support
