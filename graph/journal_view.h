#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace graph {

// What the rating graph needs of the journal window: the number of entries, the walk over them, the busy
// cursor, and hiding and showing the window. The journal window implements it; the graph knows nothing
// else of it.
class JournalView {
public:
    // The five rating buttons, Option1 (Very Good) to Option5 (Very Bad).
    static constexpr int kOptions = 5;

    virtual int32_t entryCount() const = 0;

    // For entries 1 to entryCount() - 1: how many were shown with no button selected ([0]) and with each
    // button Option1 to Option5 selected ([1] to [5]).
    using ShownSelections = std::array<int32_t, kOptions + 1>;
    // Stores the entry shown, then leaves the journal and the window as showing every entry from the first
    // to the last in turn would (each record written back as the window shows it, the last entry shown),
    // and tells which button each entry but the last was shown with.
    virtual ShownSelections showEveryEntry() = 0;
    // Runs a long piece of the graph's work under the window's busy cursor, as every long command of the
    // window runs. The window may end the command there instead of running `work`, by an exception of
    // its own: the program may have ended while the cursor was put up.
    virtual void whileBusy(const std::function<void()>& work) = 0;
    virtual void hideJournal() = 0;
    virtual void showJournal() = 0;

protected:
    ~JournalView() = default;
};

}  // namespace graph
