// Search: the first entry, counted from entry 1, whose text matches.
#include <optional>

#include "controls/announcer.h"
#include "journal_window/form1.h"
#include "journal_window/search_text.h"
#include "platform/messages.h"

namespace journal_window {
namespace {

const QString kCredit =
    QStringLiteral("Wendle Journal 95 was written by its author, with thanks to every diarist.");

}  // namespace

void Form1::cmdSearch_Click() {
    // Stored first, as Next and Previous store, so that what was typed is in the journal before the search
    // looks at the entries as the file holds them; showing it again then puts the window in that form.
    StoreEntry();
    ShowEntry();
    const QString answer = host_.inputBox(this, QStringLiteral("Enter text to search for"),
                                          QStringLiteral("Search"), /*masked=*/false);
    if (answer.isEmpty()) return;
    const SearchText search = searchTextFor(journal_, answer);
    if (search.shown == QLatin1String("PLUMTWIST")) platform::inform(host_, this, kCredit);

    // An unclosed "[" is reported before the walk, so it changes no entry and no position.
    const std::optional<SearchPattern> pattern = SearchPattern::compile(search);
    if (!pattern) {
        platform::inform(
            host_, this,
            QStringLiteral("Text : ") + search.shown + QStringLiteral(" is not a valid search text."));
        return;
    }
    lastSearch_ = search;

    int32_t found = 0;
    {
        // The walk over the journal takes as long as the journal is big; the messages wait for the user.
        const BusyCommand busy(*this);
        found = findEntry(*pattern);
        if (found != 0) {
            StoreEntry();
            CurrentEntry = found;
            ShowEntry();
            // Said even when the entry found is the one that was shown.
            ui_.announcer->announceAgain();
        }
    }
    if (found == 0) platform::inform(host_, this, notFoundText(search));
}

// Entries 1 to EntryCount are tested in turn, and for each one the entry shown is shown again. That
// showing writes the record back in the form the window shows, which the first showing of the command has
// already given it: only the first of those repeats can change anything, so it is the only one run. After
// it nothing writes to the file until the search ends, and the journal's pass reads the tested records
// many to a read and looks at them where they lie.
int32_t Form1::findEntry(const SearchPattern& pattern) {
    ShowEntry();
    return pattern.findFirst(journal_);
}

}  // namespace journal_window
