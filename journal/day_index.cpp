/*
 * Reads an entry's stamped day and date into a day number and keeps that number, packed with the
 * rating, in one 32-bit slot an entry. UTF-8 stamps are first turned into code page bytes, so that
 * both kinds of journal go through the same stamp reader. The note methods do nothing until
 * startBuilding, a pass of set and finishBuilding have run.
 */
#include "journal/day_index.h"

#include <string>

#include "journal/stamp_date.h"
#include "store/code_page.h"
#include "store/fixed_text.h"

namespace journal {
namespace {

// A UTF-8 text in the code page's bytes, or false where it holds a character the code page has not
// (no stamp of the window has one) or is no UTF-8.
bool codePageOfUtf8(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // Keeps the lead byte's payload bits: for length 3 the mask is 0x0F, so E2 82 AC gives 2,
        // then 0x82, then 0x20AC.
        char32_t ch = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            ch = (ch << 6) | (next & 0x3F);
        }
        // The range test comes first, since the cast would cut a larger code point down to another
        // character.
        if (ch > 0xFFFF || !store::codePageHolds(static_cast<char16_t>(ch))) return false;
        out += static_cast<char>(store::encodeCodePageChar(static_cast<char16_t>(ch)));
        i += length;
    }
    return true;
}

}  // namespace

CivilDate civilDateOf(int32_t dayNumber) {
    // Undoes dayNumberOf, in years from 1 March: day 0 gives era 4, yearOfEra 369, dayOfYear 306,
    // shifted 10, so 1 January 1970.
    const int z = dayNumber + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int dayOfEra = z - era * 146097;
    // Leap days are taken out before dividing; otherwise the era's last day, 146096, would give
    // year 400 instead of 399.
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shifted = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const int month = shifted < 10 ? shifted + 3 : shifted - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int weekdayOfDay(int32_t dayNumber) {
    // 1 January 1970 was a Thursday.
    const int fromMonday = ((dayNumber % 7) + 7 + 3) % 7;
    return fromMonday + 1;
}

int32_t dayOfStamp(std::string_view dayName, std::string_view dateText, bool utf8) {
    dayName = store::trimSpaces(dayName);
    dateText = store::trimSpaces(dateText);
    std::string iso;
    if (utf8) {
        std::string day, date;
        if (!codePageOfUtf8(dayName, day) || !codePageOfUtf8(dateText, date)) return kNoDay;
        iso = isoDateOf(date, day);
    } else {
        iso = isoDateOf(dateText, dayName);
    }
    // The digits below are read by position, as in yyyy-mm-dd, so another length counts as no day.
    if (iso.size() != 10) return kNoDay;
    auto number = [&iso](size_t at, size_t digits) {
        int value = 0;
        for (size_t i = at; i < at + digits; ++i) value = value * 10 + (iso[i] - '0');
        return value;
    };
    return dayNumberOf(number(0, 4), number(5, 2), number(8, 2));
}

void DayIndex::startBuilding(int32_t entries) {
    built_ = false;
    // Sized in full here, so that set during the pass only writes slots and never moves the vector
    // under another thread.
    packed_.assign(static_cast<size_t>(entries), 0);
}

void DayIndex::clear() {
    built_ = false;
    packed_.clear();
    packed_.shrink_to_fit();
}

void DayIndex::set(int32_t n, int32_t day, int16_t rating) {
    // Day 0 rated 4 is stored as 719529 << 3 | 4 = 5756236.
    const uint32_t packed = (day == kNoDay ? 0u : static_cast<uint32_t>(day - kFirstDay + 1) << kRatingBits) |
                            static_cast<uint32_t>(journal::ratingOf(rating));
    if (n == size() + 1) {
        packed_.push_back(packed);
    } else {
        packed_[static_cast<size_t>(n - 1)] = packed;
    }
}

void DayIndex::noteRecord(int32_t n, const store::EntryRecord& record) {
    if (!built_) return;
    set(n,
        dayOfStamp({record.DayName.data(), record.DayName.size()},
                   {record.DateText.data(), record.DateText.size()}, false),
        record.Rating);
}

void DayIndex::noteText(int32_t n, const TextEntry& entry) {
    if (!built_) return;
    set(n, dayOfStamp(entry.day, entry.date, true), entry.rating);
}

void DayIndex::noteRating(int32_t n, int16_t rating) {
    if (!built_) return;
    uint32_t& packed = packed_[static_cast<size_t>(n - 1)];
    packed = (packed & ~kRatingMask) | static_cast<uint32_t>(journal::ratingOf(rating));
}

void DayIndex::noteRemoved(int32_t n, int32_t entryCount) {
    if (!built_) return;
    // Later entries move down one slot, as their numbers do.
    packed_.erase(packed_.begin() + (n - 1));
    if (size() < entryCount) packed_.push_back(0);
}

}  // namespace journal
