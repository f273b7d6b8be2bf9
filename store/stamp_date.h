#pragma once

#include <string>
#include <string_view>

namespace store {

// The date of a DateText as the journal window stamps it, "mmmm dd, yyyy" (March 05, 1996), with the
// month's name in any language the window stamps (Windows-1252 bytes, trimmed), as ISO 8601: "1996-03-05".
// Letters match in either case. Empty where the text is no such date: another form, a name that is no
// month's or that names different months in two languages, a day the month does not have.
std::string isoDateOf(std::string_view dateText);

}  // namespace store
