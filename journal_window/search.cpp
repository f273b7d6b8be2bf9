// Search: the first entry, counted from entry 1, whose text matches.
#include <array>
#include <optional>
#include <string_view>

#include "journal_window/form1.h"
#include "journal_window/search_text.h"
#include "journal_window/wildcard_match.h"
#include "store/code_page.h"
#include "store/fixed_text.h"

namespace journal_window {
namespace {

const QString kCredit =
    QStringLiteral("Wendle Journal 95 was written by its author, with thanks to every diarist.");

}  // namespace

void Form1::cmdSearch_Click() {
    // Drops what was typed and not stored: the search looks at the entries as the file holds them.
    ShowEntry();
    const QString answer = host_.inputBox(this, QStringLiteral("Enter text to search for"),
                                          QStringLiteral("Search"), /*masked=*/false);
    if (answer.isEmpty()) return;
    const SearchText search = searchTextFrom(answer);
    auto tell = [this](const QString& text) {
        host_.messageBox(this, text, platform::kApplicationTitle, platform::MessageIcon::None,
                         platform::MessageButtons::Ok);
    };
    if (search.shown == QLatin1String("PLUMTWIST")) tell(kCredit);

    // An unclosed "[" is reported before the walk, so it changes no entry and no position.
    const std::optional<WildcardPattern> pattern = compileWildcard(search.pattern);
    if (!pattern) {
        tell(QStringLiteral("Text : ") + search.shown + QStringLiteral(" is not a valid search text."));
        return;
    }

    // The search reads into a record of its own; EntryBuffer belongs to the entry shown.
    store::EntryRecord searchRecord;
    std::array<char, store::EntryRecord::kEntryTextWidth> upper;
    int32_t entry = 1;
    bool found = false;
    for (; entry <= EntryCount; ++entry) {
        store::ReadEntryRecord(JournalFileNo, entry, searchRecord);
        // The window stays on the entry shown; its record is read and written back for every entry tested.
        ShowEntry();
        const std::string_view text = store::trimSpaces(store::fieldText(searchRecord.EntryText));
        store::upperCaseInto(text, upper.data());
        if (pattern->matches({upper.data(), text.size()})) {
            found = true;
            break;
        }
    }

    if (found) {
        StoreEntry();
        CurrentEntry = entry;
        ShowEntry();
    } else {
        tell(QStringLiteral("Text : ") + search.shown + QStringLiteral(" not found!"));
    }
}

}  // namespace journal_window
