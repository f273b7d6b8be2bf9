#pragma once

#include <span>
#include <string_view>

namespace store {

// A fixed-width text field holds exactly its width in bytes: a text is put in left-justified, filled up
// on the right with spaces, or cut after the width. There is no terminator and no length.
void putFixedText(std::span<char> field, std::string_view text);

// The text without the space character at either end; tabs, line breaks and the rest stay.
std::string_view trimSpaces(std::string_view text);

// Whether the processor has 32-byte vectors (AVX2), which the passes over the records use where it has
// them: asked of it once.
bool processorHasWideVectors();

}  // namespace store
