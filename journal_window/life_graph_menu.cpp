// The Life-Graph command of the journal window, and what the graph uses of the window.
#include <QRadioButton>
#include <cstring>
#include <span>

#include "graph/form2.h"
#include "graph/life_graph.h"
#include "journal_window/form1.h"
#include "store/fixed_text.h"
#include "store/record_blocks.h"

namespace journal_window {
namespace {

// Whether showing and storing changes the field: only spaces in front of some other character do, since
// the spaces at the end go back as the fill they were.
bool shownTextDiffers(std::string_view stored) {
    return !stored.empty() && stored.front() == ' ' &&
           stored.find_first_not_of(' ') != std::string_view::npos;
}

// The text a field holds after the window has shown it and stored it again: without the spaces at both
// ends, filled up again. The window's conversion between the field and the text box gives back every byte
// as it came, so the trimmed bytes stand for what it would store, without turning thousands of texts into
// the box's characters and back.
void putShownText(std::span<char> field, std::string_view stored) {
    store::putFixedText(field, store::trimSpaces(stored));
}

// The same into a record's bytes, at the field's place, which hold the stored text already: most records
// written back change only in their rating, and their texts stay as they are.
void putShownBytes(unsigned char* at, std::string_view stored) {
    if (shownTextDiffers(stored)) putShownText({reinterpret_cast<char*>(at), stored.size()}, stored);
}

}  // namespace

void Form1::cmdLifeGraph_Click() { graph::LifeGraph(*this, host_, this, graphWindow_); }

void Form1::goToEntry(int32_t n) { CurrentEntry = n; }
void Form1::showCurrentEntry() { ShowEntry(); }
bool Form1::isOptionSelected(int option) const { return options_[option - 1]->isChecked(); }
void Form1::hideJournal() { hide(); }
void Form1::showJournal() { show(); }

int16_t Form1::selectedRating() const {
    for (int i = 0; i < 5; ++i) {
        if (options_[i]->isChecked()) return static_cast<int16_t>(5 - i);
    }
    return 0;
}

// Showing entries 1 to EntryCount one after the other fills the window with thousands of texts that
// nobody sees. What that leaves behind follows from the records alone, so it is worked out from them in
// one pass over the file: ShowEntry of an entry rated 1 to 5 selects that rating, any other value keeps
// the selection of the entry before (at first the window's own), and the record is written back with the
// texts trimmed and the selected rating, or its own where none is selected. Only the records whose bytes
// that changes are written, gathered into blocks that the store writes with two flushes each (a flush
// takes milliseconds, and a journal of many unrated days changes thousands of records); every record is
// still old or new after a power cut at any instant. The last entry, shown but not counted, is written
// back in the same blocks; it is then shown through ShowEntry itself, with the selection the walk would
// have carried into it, so the window ends exactly as the walk leaves it, and its store finds the record
// as it would write it (rather than a write of its own, with two flushes more).
graph::JournalView::ShownSelections Form1::showEveryEntry() {
    // What was typed is stored before the walk fills the window from entry 1, as Next would store it.
    StoreEntry();
    ShownSelections shown{};
    int16_t selected = selectedRating();
    store::EntryRecordBatch changed(JournalFileNo);
    store::EntryBytes written;
    store::RecordBlockReader records(JournalFileNo, 1, EntryCount);
    while (const unsigned char* bytes = records.next()) {
        const int16_t rating = store::ratingOf(bytes);
        if (rating >= 1 && rating <= 5) selected = rating;
        if (records.number() < EntryCount) ++shown[selected == 0 ? 0 : 6 - selected];
        const int16_t stored = selected != 0 ? selected : rating;
        const std::string_view day = store::dayNameBytes(bytes);
        const std::string_view date = store::dateTextBytes(bytes);
        const std::string_view text = store::entryTextBytes(bytes);
        if (records.wholeInFile() && stored == rating && !shownTextDiffers(day) && !shownTextDiffers(date) &&
            !shownTextDiffers(text))
            continue;
        if (!records.wholeInFile()) {
            // Read in part: written whole, through what the window would store.
            store::EntryRecord record;
            putShownText(record.DayName, day);
            putShownText(record.DateText, date);
            putShownText(record.EntryText, text);
            record.Rating = stored;
            changed.add(records.number(), record);
            continue;
        }
        std::memcpy(written.data(), bytes, written.size());
        putShownBytes(written.data() + store::kDayNameOffset, day);
        putShownBytes(written.data() + store::kDateTextOffset, date);
        putShownBytes(written.data() + store::kEntryTextOffset, text);
        store::putRating(written.data(), stored);
        changed.add(records.number(), written, bytes);
    }
    changed.finish();
    if (selected != 0) options_[5 - selected]->setChecked(true);
    // Filled from the record in any case, as the walk fills it from the entry before: the cursor goes to
    // the start.
    windowShows_.reset();
    CurrentEntry = EntryCount;
    ShowEntry();
    return shown;
}

}  // namespace journal_window
