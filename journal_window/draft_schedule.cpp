#include "journal_window/draft_schedule.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace journal_window {
namespace {

// The draft holds what was typed at most this long after typing pauses, and at least this often while it
// goes on.
constexpr int64_t kDraftAfterPause = 1000;
constexpr int64_t kDraftAtLeastEvery = 2000;

int64_t steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

DraftSchedule::DraftSchedule(QObject* window, std::function<void()> due)
    : timer_(new QTimer(window)), clock_(steadyMilliseconds) {
    timer_->setObjectName(QStringLiteral("draftTimer"));
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, window, std::move(due));
}

void DraftSchedule::changed() {
    const int64_t now = clock_();
    if (firstChange_ < 0) firstChange_ = now;
    const int64_t due = std::min(now + kDraftAfterPause, firstChange_ + kDraftAtLeastEvery);
    timer_->start(static_cast<int>(std::max<int64_t>(0, due - now)));
}

void DraftSchedule::written() {
    firstChange_ = -1;
    timer_->stop();
}

}  // namespace journal_window
