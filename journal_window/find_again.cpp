// F3 and Shift+F3: the last search again, from the entry shown on or back, so that a text that many
// entries hold can be followed through the journal.
#include <algorithm>
#include <optional>

#include "journal_window/form1.h"
#include "journal_window/search_text.h"
#include "matcher/wildcard_match.h"
#include "platform/messages.h"
#include "store/record_blocks.h"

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
        if (pattern) found = findEntryFrom(*pattern, step);
        if (found != 0) {
            CurrentEntry = found;
            ShowEntry();
        }
    }
    if (found == 0) platform::inform(host_, this, notFoundText(*lastSearch_));
}

// Each record is read once, many to a read. Going back, the blocks are read from the entry shown
// downwards and each block's last match is the nearest.
int32_t Form1::findEntryFrom(const matcher::WildcardPattern& pattern, int step) {
    EntryMatcher matcher(pattern);
    if (step > 0) {
        if (CurrentEntry >= EntryCount) return 0;
        store::RecordBlockReader records(JournalFileNo, CurrentEntry + 1, EntryCount);
        while (const unsigned char* bytes = records.next()) {
            if (matcher.matches(bytes)) return records.number();
        }
        return 0;
    }
    for (int32_t last = CurrentEntry - 1; last >= 1; last -= store::RecordBlockReader::kRecordsPerBlock) {
        const int32_t first = std::max(1, last - store::RecordBlockReader::kRecordsPerBlock + 1);
        store::RecordBlockReader records(JournalFileNo, first, last);
        int32_t nearest = 0;
        while (const unsigned char* bytes = records.next()) {
            if (matcher.matches(bytes)) nearest = records.number();
        }
        if (nearest != 0) return nearest;
    }
    return 0;
}

}  // namespace journal_window
