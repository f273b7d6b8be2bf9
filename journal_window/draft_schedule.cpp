#include "journal_window/draft_schedule.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace journal_window {
namespace {

// The draft is taken this long after the first change it does not hold, whether typing goes on or not,
// which leaves the draft's writer a tenth of a second to have it on the disk within the second; and no
// sooner than a second after the draft before, so that steady typing costs one flush a second.
constexpr int64_t kDraftAfterFirstChange = 900;
constexpr int64_t kDraftAtMostEvery = 1000;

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
    // A later change never puts the draft off: it goes with the one already due.
    if (timer_->isActive()) return;
    const int64_t now = clock_();
    int64_t due = now + kDraftAfterFirstChange;
    if (lastTaken_) due = std::clamp(*lastTaken_ + kDraftAtMostEvery, due, now + kDraftAtMostEvery);
    timer_->start(static_cast<int>(std::max<int64_t>(0, due - now)));
}

void DraftSchedule::written() {
    lastTaken_ = clock_();
    timer_->stop();
}

}  // namespace journal_window
