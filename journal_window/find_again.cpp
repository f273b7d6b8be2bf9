// F3 and Shift+F3: the last search again, from the entry shown on or back, so that a text that many
// entries hold can be followed through the journal.
#include <optional>

#include "controls/announcer.h"
#include "journal_window/form1.h"
#include "journal_window/search_text.h"
#include "matcher/wildcard_match.h"
#include "platform/messages.h"

namespace journal_window {

void Form1::FindNext_Key() { FindAgain(1); }
void Form1::FindPrevious_Key() { FindAgain(-1); }

void Form1::FindAgain(int step) {
    // Before any search there is nothing to look for again: the key asks for a text as the search does.
    if (!lastSearch_) {
        cmdSearch_Click();
        return;
    }
    // Stored first, as a move stores the entry it leaves: what was typed stays, and the entry is tested
    // as the window shows it.
    StoreEntry();
    const std::optional<matcher::WildcardPattern> pattern = matcher::compileWildcard(lastSearch_->pattern);
    int32_t found = 0;
    {
        const BusyCommand busy(*this);
        if (pattern) found = journal_.findFrom(*pattern, CurrentEntry, step);
        if (found != 0) {
            CurrentEntry = found;
            ShowEntry();
            // Said even when the entry found is the one that was shown.
            ui_.announcer->announceAgain();
        }
    }
    if (found == 0) platform::inform(host_, this, notFoundText(*lastSearch_));
}

}  // namespace journal_window
