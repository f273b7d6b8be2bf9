#pragma once

#include <chrono>
#include <cstdint>

namespace journal_export {

// A bar on standard error while a long journal is read: only where standard error is a terminal, only
// once the work has taken more than half a second, redrawn at most ten times a second, and wiped at the
// end so that the terminal is left as it was.
class Progress {
public:
    Progress(int32_t total, bool wanted);
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(int32_t done) {
        if (enabled_ && (done & 63) == 0) draw(done, false);
    }
    void finish();

private:
    void draw(int32_t done, bool force);

    using Clock = std::chrono::steady_clock;
    int32_t total_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
    Clock::duration delay_;
};

}  // namespace journal_export
