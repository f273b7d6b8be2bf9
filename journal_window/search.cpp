// Search: the first entry, counted from entry 1, whose text matches.
#include <array>
#include <optional>
#include <string_view>

#include "controls/busy_cursor.h"
#include "journal_window/form1.h"
#include "journal_window/search_text.h"
#include "matcher/literal_prefilter.h"
#include "matcher/wildcard_match.h"
#include "platform/messages.h"
#include "store/code_page.h"
#include "store/fixed_text.h"
#include "store/record_blocks.h"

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
    const SearchText search = searchTextFrom(answer);
    if (search.shown == QLatin1String("PLUMTWIST")) platform::inform(host_, this, kCredit);

    // An unclosed "[" is reported before the walk, so it changes no entry and no position.
    const std::optional<matcher::WildcardPattern> pattern = matcher::compileWildcard(search.pattern);
    if (!pattern) {
        platform::inform(
            host_, this,
            QStringLiteral("Text : ") + search.shown + QStringLiteral(" is not a valid search text."));
        return;
    }

    int32_t found = 0;
    {
        // The walk over the journal takes as long as the journal is big; the messages wait for the user.
        const controls::BusyCursor busy;
        if (ended_) throw ProgramEnded{};  // closed while the busy cursor was put up
        found = findEntry(*pattern);
        if (found != 0) {
            StoreEntry();
            CurrentEntry = found;
            ShowEntry();
        }
    }
    if (found == 0)
        platform::inform(host_, this,
                         QStringLiteral("Text : ") + search.shown + QStringLiteral(" not found!"));
}

// Entries 1 to EntryCount are tested in turn, and for each one the entry shown is shown again. That
// showing writes the record back in the form the window shows, which the first showing of the command has
// already given it: only the first of those repeats can change anything, so it is the only one run. After
// it nothing writes to the file until the search ends, and the tested records are read many to a read and
// looked at where they lie. A record that does not hold the pattern's longest word in any letter case
// cannot match, and the quick test on its raw bytes passes over it without upper-casing it.
int32_t Form1::findEntry(const matcher::WildcardPattern& pattern) {
    ShowEntry();
    std::array<char, store::EntryRecord::kEntryTextWidth> upper;
    const std::optional<matcher::LiteralPrefilter> prefilter = matcher::LiteralPrefilter::forPattern(pattern);
    store::RecordBlockReader records(JournalFileNo, 1, EntryCount);
    while (const unsigned char* bytes = records.next()) {
        const std::string_view text = store::trimSpaces(store::entryTextBytes(bytes));
        if (prefilter && !prefilter->holdsWord(text)) continue;
        store::upperCaseInto(text, upper.data());
        if (pattern.matches({upper.data(), text.size()})) return records.number();
    }
    return 0;
}

}  // namespace journal_window
