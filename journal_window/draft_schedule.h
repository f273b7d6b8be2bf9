#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QObject;
class QTimer;

namespace journal_window {

// When the draft of the entry is taken next: within a second of the first change it does not hold, however
// the typing goes on, and at most once a second. Its timer, "draftTimer", is a child of the window.
class DraftSchedule {
public:
    // `due` runs when the timer fires.
    DraftSchedule(QObject* window, std::function<void()> due);

    // The clock the timer is set by, in milliseconds: a steady clock unless set.
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    // A control of the entry changed.
    void changed();
    // The draft has been taken, or the journal holds what the window shows: nothing is due.
    void written();

private:
    QTimer* timer_;
    std::function<int64_t()> clock_;
    std::optional<int64_t> lastTaken_;  // when the draft was last taken or the entry stored
};

}  // namespace journal_window
