#pragma once

#include <string>
#include <string_view>

namespace journal {

// The date of an entry's DateText as the journal window stamps it, "mmmm dd, yyyy" (March 05, 1996), with
// the month's name in any language the window stamps (Windows-1252 bytes, trimmed), as ISO 8601:
// "1996-03-05". Letters match in either case. A name that is one month in one language and another in
// another (listopada: November in Polish, October in Croatian) is told apart by the entry's DayName, the
// weekday the date falls on. Empty where the text is no such date: another form, a name that is no
// month's or one the weekday does not settle, a day the month does not have.
std::string isoDateOf(std::string_view dateText, std::string_view dayName = {});

// The weekdays a DayName stands for in the languages the window stamps, one bit each: 1 << 1 Monday to
// 1 << 7 Sunday; 0 for a name that is no weekday's. Letters match in either case.
unsigned weekdaysNamed(std::string_view dayName);

}  // namespace journal
