#include "export/progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace journal_export {
namespace {

constexpr int kBarWidth = 30;

void writeAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (put <= 0) return;  // a bar that cannot be drawn is no reason to stop the export
        done += static_cast<size_t>(put);
    }
}

}  // namespace

Progress::Progress(int32_t total, bool wanted)
    : total_(total),
      enabled_(wanted && ::isatty(STDERR_FILENO)),
      start_(Clock::now()),
      delay_(std::chrono::milliseconds(500)) {
    // The tests set the delay to 0, so that a bar shows on a small journal without waiting on the clock.
    if (const char* delay = std::getenv("WENDLE_EXPORT_PROGRESS_DELAY_MS")) {
        delay_ = std::chrono::milliseconds(std::strtol(delay, nullptr, 10));
    }
}

void Progress::draw(int32_t done, bool force) {
    const Clock::time_point now = Clock::now();
    if (!force) {
        if (now - start_ < delay_) return;
        if (shown_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    }
    lastDraw_ = now;
    shown_ = true;
    const int filled = total_ > 0 ? static_cast<int>(int64_t{done} * kBarWidth / total_) : kBarWidth;
    const int percent = total_ > 0 ? static_cast<int>(int64_t{done} * 100 / total_) : 100;
    std::string line = "\rreading the journal [";
    line.append(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(kBarWidth - filled), '.');
    line += "] " + std::to_string(percent) + "%  " + std::to_string(done) + "/" + std::to_string(total_) +
            " entries";
    writeAll(line);
}

void Progress::finish() {
    if (!enabled_) return;
    enabled_ = false;
    if (!shown_) return;
    writeAll("\r" + std::string(kBarWidth + 60, ' ') + "\r");
}

}  // namespace journal_export
