#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

// Journals that look like a person's, for the benchmarks and for the tests that need size; the same bytes
// in every run. Entry n is stamped as New Entry stamps it, n - 1 days after Saturday, January 1, 2000
// ("Saturday", "January 01, 2000"). Its text is 300 to 6,000 characters of diary prose, about 3,150 on
// average, so that most of a text field is fill: sentences in paragraphs that CR LF separates. Its rating
// is 0 to 5, evenly, so that about one day in six is unrated (entry 1 is always rated), and about one
// text in fifty starts with a few blanks. No entry holds a 'z' or a 'Z', nor the word "rainbow" in any case,
// so a search for either walks the whole journal and finds nothing.
enum class JournalShape {
    // As described: showing an entry changes the records of unrated days and of texts with blanks in
    // front, as the first Life-Graph or walk over a journal finds them.
    AsKept,
    // As the window leaves the same journal once it has shown every entry: no blanks in front, and every
    // unrated day holds the rating carried over from the day before. Showing
    // any entry then writes back the bytes it read.
    AsShown,
    // Every text is a full 6,000 characters, every day rated, nothing to trim: no fill at all.
    FullTexts,
};

// A text of exactly `length` characters (at least 1) of the prose above, different for every n, ending
// on a character that is neither a blank nor half a line break.
std::string proseText(int32_t n, size_t length);

// Writes a journal of `entries` whole records of that shape to `path`, replacing what stood there, in
// writes of a few megabytes: 100,000 entries (606 MB) take a few seconds. Not flushed.
void writeProseJournal(const std::string& path, int32_t entries, JournalShape shape = JournalShape::AsKept);

}  // namespace testing_support
