#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "export/output.h"

namespace journal_export {

class EntryWriter;
enum class Paper;
enum class TextBytes;

// An entry as it goes on paper: every text UTF-8, so that entries of any script lay out alike (the
// export turns the plain journal's code page into UTF-8 first).
struct PrintedEntry {
    int32_t number = 0;
    std::string_view day;
    std::string_view date;
    std::string_view text;
    int16_t rating = 0;
};

// The entries laid out on pages of A4 or Letter with cairo and Pango, written to `out` as a PDF while they
// come: each page goes out once it is full, so that a long journal needs no more memory than a short one
// but for the list of bookmarks, one an entry. Pango finds a font for every script fontconfig has one for.
//
// Each entry starts with its heading ("Entry 12: Monday, February 26, 1996"), then its rating line, then
// its text, its lines broken at words to the width of the page and its line breaks kept; an entry longer
// than a page goes on over the next. A heading is never left alone at the foot of a page. Every page has
// its number at the foot, and the PDF a bookmark per entry.
class PdfPages {
public:
    PdfPages(Output& out, Paper paper);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    void add(const PrintedEntry& entry);
    // Ends the last page and writes the PDF's closing part (fonts, bookmarks, the table of objects).
    void finish();

    int pages() const { return pagesDone_ + (pageOpen_ ? 1 : 0); }

private:
    struct Pango;

    void flow(void* layout, double gapAfter);
    void startPageIfNeeded();
    void endPage();
    void check();
    static unsigned writeOut(void* closure, const unsigned char* data, unsigned length);

    Output& out_;
    std::unique_ptr<Pango> pango_;
    double width_ = 0;
    double height_ = 0;
    double y_ = 0;
    bool pageOpen_ = false;
    int pagesDone_ = 0;
    std::string utf8_;
    std::exception_ptr failure_;
};

std::unique_ptr<EntryWriter> makePdfWriter(Paper paper, TextBytes bytes);

}  // namespace journal_export
