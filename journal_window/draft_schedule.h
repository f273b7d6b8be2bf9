#pragma once

#include <cstdint>
#include <functional>

class QObject;
class QTimer;

namespace journal_window {

// When the draft of the entry is written next: at most a second after the changes to the entry pause, and
// at least every two seconds while they go on. Its timer, "draftTimer", is a child of the window.
class DraftSchedule {
public:
    // `due` runs when the timer fires.
    DraftSchedule(QObject* window, std::function<void()> due);

    // The clock the timer is set by, in milliseconds: a steady clock unless set.
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    // A control of the entry changed.
    void changed();
    // The draft, or the journal, holds what the window shows: nothing is due.
    void written();

private:
    QTimer* timer_;
    std::function<int64_t()> clock_;
    int64_t firstChange_ = -1;  // the first change the draft does not hold yet, -1 for none
};

}  // namespace journal_window
