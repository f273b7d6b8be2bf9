#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace sealed {

// The number of characters (Unicode code points) of a well-formed UTF-8 text, or nothing where it is
// not one: a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a value past
// U+10FFFF. Limits are counted in code points, so that every script fits the same number of characters
// and no character takes more than four bytes.
std::optional<size_t> utf8Characters(std::string_view text);

// The length in bytes of the first `characters` characters of a well-formed UTF-8 text (all of it where
// it is shorter), so that a cut never splits a character; nothing where the text is not well formed.
std::optional<size_t> utf8PrefixBytes(std::string_view text, size_t characters);

}  // namespace sealed
