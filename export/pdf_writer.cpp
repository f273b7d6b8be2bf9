#include "export/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "export/formats.h"

namespace journal_export {
namespace {

// Sizes in PostScript points, 72 to the inch.
constexpr double kMillimetre = 72.0 / 25.4;
constexpr double kMargin = 20 * kMillimetre;
constexpr double kFooterRoom = 10 * kMillimetre;  // below the text, for the page's number
constexpr double kGapAfterHeading = 2;
constexpr double kGapAfterRating = 6;
constexpr double kGapAfterEntry = 16;

// The same family as the window's, with DejaVu behind it; fontconfig fills in any script neither has.
constexpr char kHeadingFont[] = "Liberation Sans, DejaVu Sans Bold 13";
constexpr char kRatingFont[] = "Liberation Sans, DejaVu Sans Italic 10";
constexpr char kTextFont[] = "Liberation Sans, DejaVu Sans 11";
constexpr char kFooterFont[] = "Liberation Sans, DejaVu Sans 9";

// Pango takes only valid UTF-8; the code page's text always is, and anything else is mended on the way
// rather than dropped whole. A control character other than a tab or a line break would be drawn as a
// box of hex digits that reads as text; it becomes U+FFFD, as on the HTML page.
const char* validUtf8(std::string_view text, std::string& mended) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        mended.assign(text);
    } else {
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        mended = valid;
        g_free(valid);
    }
    const auto isControl = [](unsigned char c) {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
    };
    const bool c1 = mended.find("\xC2") != std::string::npos;  // U+0080 to U+009F start with C2 80 to C2 9F
    if (c1 || std::any_of(mended.begin(), mended.end(),
                          [&](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        std::string clean;
        clean.reserve(mended.size());
        for (size_t i = 0; i < mended.size(); ++i) {
            const auto c = static_cast<unsigned char>(mended[i]);
            if (isControl(c)) {
                clean += "\xEF\xBF\xBD";
            } else if (c == 0xC2 && i + 1 < mended.size() &&
                       static_cast<unsigned char>(mended[i + 1]) < 0xA0) {
                clean += "\xEF\xBF\xBD";
                ++i;
            } else {
                clean += static_cast<char>(c);
            }
        }
        mended.swap(clean);
    }
    return mended.c_str();
}

PangoLayout* layoutWithFont(cairo_t* cr, const char* font, int width) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_width(layout, width);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    return layout;
}

}  // namespace

struct PdfPages::Pango {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* heading = nullptr;
    PangoLayout* rating = nullptr;
    PangoLayout* text = nullptr;
    PangoLayout* footer = nullptr;

    ~Pango() {
        for (PangoLayout* layout : {heading, rating, text, footer}) {
            if (layout != nullptr) g_object_unref(layout);
        }
        if (cr != nullptr) cairo_destroy(cr);
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
};

PdfPages::PdfPages(Output& out, Paper paper) : out_(out), pango_(std::make_unique<Pango>()) {
    width_ = paper == Paper::Letter ? 8.5 * 72 : 210 * kMillimetre;
    height_ = paper == Paper::Letter ? 11 * 72 : 297 * kMillimetre;
    pango_->surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
            return static_cast<cairo_status_t>(writeOut(closure, data, length));
        },
        this, width_, height_);
    cairo_pdf_surface_set_metadata(pango_->surface, CAIRO_PDF_METADATA_TITLE, "Wendle Journal");
    cairo_pdf_surface_set_metadata(pango_->surface, CAIRO_PDF_METADATA_CREATOR, "wendle-journal-export");
    pango_->cr = cairo_create(pango_->surface);
    check();
    const int textWidth = static_cast<int>((width_ - 2 * kMargin) * PANGO_SCALE);
    pango_->heading = layoutWithFont(pango_->cr, kHeadingFont, textWidth);
    pango_->rating = layoutWithFont(pango_->cr, kRatingFont, textWidth);
    pango_->text = layoutWithFont(pango_->cr, kTextFont, textWidth);
    pango_->footer = layoutWithFont(pango_->cr, kFooterFont, textWidth);
    pango_layout_set_alignment(pango_->footer, PANGO_ALIGN_CENTER);
}

PdfPages::~PdfPages() = default;

unsigned PdfPages::writeOut(void* closure, const unsigned char* data, unsigned length) {
    auto* self = static_cast<PdfPages*>(closure);
    if (self->failure_) return CAIRO_STATUS_WRITE_ERROR;
    try {
        // The output's buffer always has room for this much past a flush; cairo hands over a font or an
        // image in one piece, which may be larger.
        constexpr unsigned kPiece = 64 * 1024;
        while (length > 0) {
            const unsigned piece = std::min(length, kPiece);
            self->out_.append(std::string_view(reinterpret_cast<const char*>(data), piece));
            self->out_.flushIfFull();
            data += piece;
            length -= piece;
        }
    } catch (...) {
        self->failure_ = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// A failed write of the output is thrown as the output threw it, naming the file; a failure of cairo's
// own as what cairo says of it.
void PdfPages::check() {
    if (failure_) std::rethrow_exception(failure_);
    cairo_status_t status = cairo_surface_status(pango_->surface);
    if (status == CAIRO_STATUS_SUCCESS && pango_->cr != nullptr) status = cairo_status(pango_->cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot lay out the PDF: ") + cairo_status_to_string(status));
}

void PdfPages::startPageIfNeeded() {
    if (pageOpen_) return;
    pageOpen_ = true;
    y_ = kMargin;
}

void PdfPages::endPage() {
    if (!pageOpen_) return;
    const std::string number = std::to_string(pagesDone_ + 1);
    pango_layout_set_text(pango_->footer, number.c_str(), -1);
    cairo_move_to(pango_->cr, kMargin, height_ - kMargin);
    pango_cairo_show_layout(pango_->cr, pango_->footer);
    cairo_show_page(pango_->cr);
    pageOpen_ = false;
    ++pagesDone_;
    check();
}

// Sets the lines of `layout` down the page from y_, going on to a new page where one does not fit.
void PdfPages::flow(void* layoutPointer, double gapAfter) {
    auto* layout = static_cast<PangoLayout*>(layoutPointer);
    const double bottom = height_ - kMargin - kFooterRoom;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const double lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
        const double baseline =
            static_cast<double>(pango_layout_iter_get_baseline(iter) - logical.y) / PANGO_SCALE;
        startPageIfNeeded();
        if (y_ + lineHeight > bottom && y_ > kMargin) {
            endPage();
            startPageIfNeeded();
        }
        cairo_move_to(pango_->cr, kMargin + static_cast<double>(logical.x) / PANGO_SCALE, y_ + baseline);
        pango_cairo_show_layout_line(pango_->cr, pango_layout_iter_get_line_readonly(iter));
        y_ += lineHeight;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    y_ += gapAfter;
}

void PdfPages::add(const PrintedEntry& entry) {
    std::string heading = "Entry " + std::to_string(entry.number);
    if (!entry.day.empty() || !entry.date.empty()) {
        heading += ": ";
        heading += entry.day;
        if (!entry.day.empty() && !entry.date.empty()) heading += ", ";
        heading += entry.date;
    }
    // A day or a date holds no line break the heading should keep.
    std::replace_if(
        heading.begin(), heading.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    pango_layout_set_text(pango_->heading, validUtf8(heading, utf8_), -1);
    pango_layout_set_text(pango_->rating, ratingText(entry.rating).c_str(), -1);
    pango_layout_set_text(pango_->text, validUtf8(entry.text, utf8_), -1);

    // The heading goes to the next page unless its rating and the text's first line fit below it.
    PangoRectangle headingSize, ratingSize;
    pango_layout_get_pixel_extents(pango_->heading, nullptr, &headingSize);
    pango_layout_get_pixel_extents(pango_->rating, nullptr, &ratingSize);
    PangoLayoutLine* firstLine = pango_layout_get_line_readonly(pango_->text, 0);
    PangoRectangle firstLineSize{};
    if (!entry.text.empty() && firstLine != nullptr)
        pango_layout_line_get_pixel_extents(firstLine, nullptr, &firstLineSize);
    const double needed =
        headingSize.height + kGapAfterHeading + ratingSize.height + kGapAfterRating + firstLineSize.height;
    startPageIfNeeded();
    if (y_ + needed > height_ - kMargin - kFooterRoom && y_ > kMargin) endPage();
    startPageIfNeeded();

    // A bookmark to the entry's heading, so that a reader lists the entries and goes to one.
    const std::string link = "page=" + std::to_string(pagesDone_ + 1) + " pos=[" + std::to_string(kMargin) +
                             " " + std::to_string(y_) + "]";
    cairo_pdf_surface_add_outline(pango_->surface, CAIRO_PDF_OUTLINE_ROOT, validUtf8(heading, utf8_),
                                  link.c_str(), static_cast<cairo_pdf_outline_flags_t>(0));

    flow(pango_->heading, kGapAfterHeading);
    flow(pango_->rating, entry.text.empty() ? kGapAfterEntry : kGapAfterRating);
    if (!entry.text.empty()) flow(pango_->text, kGapAfterEntry);
    check();
}

void PdfPages::finish() {
    endPage();
    cairo_destroy(pango_->cr);
    pango_->cr = nullptr;
    cairo_surface_finish(pango_->surface);
    check();
}

namespace {

class PdfWriter : public EntryWriter {
public:
    PdfWriter(Paper paper, TextBytes bytes) : paper_(paper), bytes_(bytes) {}
    void begin(Output& out) override { pages_ = std::make_unique<PdfPages>(out, paper_); }
    void entry(Output&, const journal::EntryView& entry, bool) override {
        day_.clear();
        date_.clear();
        text_.clear();
        appendText(day_, entry.day);
        appendText(date_, entry.date);
        appendText(text_, entry.text);
        pages_->add({entry.number, day_, date_, text_, entry.rating});
    }
    void end(Output&) override { pages_->finish(); }

private:
    // The encrypted journal's texts are UTF-8 already; the plain journal's are in the code page.
    void appendText(std::string& to, std::string_view text) const {
        if (bytes_ == TextBytes::Utf8) {
            to.append(text);
        } else {
            appendUtf8(to, text);
        }
    }

    Paper paper_;
    TextBytes bytes_;
    std::unique_ptr<PdfPages> pages_;
    std::string day_, date_, text_;
};

}  // namespace

std::unique_ptr<EntryWriter> makePdfWriter(Paper paper, TextBytes bytes) {
    return std::make_unique<PdfWriter>(paper, bytes);
}

}  // namespace journal_export
