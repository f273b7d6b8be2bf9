#pragma once

#include <array>
#include <cstdint>

namespace graph {

// What the rating graph needs of the journal window: its position in the journal, showing an entry, the
// rating the window's option buttons hold, and hiding and showing the window. The journal window
// implements it; the graph knows nothing else of it.
class JournalView {
public:
    // The five rating buttons, Option1 (Very Good) to Option5 (Very Bad).
    static constexpr int kOptions = 5;

    virtual int32_t entryCount() const = 0;
    virtual int32_t currentEntry() const = 0;
    // The caller keeps 1 <= n <= entryCount(); nothing is shown until showCurrentEntry().
    virtual void goToEntry(int32_t n) = 0;
    // Shows entry currentEntry() in the window, and so writes it back.
    virtual void showCurrentEntry() = 0;
    // Whether rating button Option<option> is selected, option 1 to kOptions.
    virtual bool isOptionSelected(int option) const = 0;

    // For entries 1 to entryCount() - 1: how many were shown with no button selected ([0]) and with each
    // button Option1 to Option5 selected ([1] to [5]).
    using ShownSelections = std::array<int32_t, kOptions + 1>;
    // Stores the entry shown, then leaves the journal and the window as showing every entry from the first
    // to the last in turn would (each record written back as the window shows it, the last entry shown),
    // and tells which button each entry but the last was shown with.
    virtual ShownSelections showEveryEntry() = 0;
    virtual void hideJournal() = 0;
    virtual void showJournal() = 0;

protected:
    ~JournalView() = default;
};

}  // namespace graph
