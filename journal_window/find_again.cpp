// F3 and Shift+F3: the last search again, from the entry shown on or back, so that a text that many
// entries hold can be followed through the journal.
#include <optional>

#include "controls/announcer.h"
#include "journal_window/form1.h"
#include "journal_window/search_text.h"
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
    // A search made on the journal as it was before Encrypt Journal or Disable Password turned it into the
    // other kind is made again for the journal open now, from the text as it was shown.
    if (lastSearch_->text != journal_.holdsText()) lastSearch_ = searchTextFor(journal_, lastSearch_->shown);
    const std::optional<SearchPattern> pattern = SearchPattern::compile(*lastSearch_);
    int32_t found = 0;
    {
        const BusyCommand busy(*this);
        if (pattern) found = pattern->findFrom(journal_, CurrentEntry, step);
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
