#pragma once

#include <string>
#include <string_view>

namespace store {

// The stored files keep text one byte per character in Windows-1252. These tables turn each byte into one
// UTF-16 code unit and back. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control characters of the same value, so every byte 0 to 255 comes back as it went in.

char16_t decodeCodePageByte(unsigned char byte);

// The byte for a UTF-16 code unit, or '?' for a character the code page cannot hold.
unsigned char encodeCodePageChar(char16_t ch);
// Whether the code page holds the character at all.
bool codePageHolds(char16_t ch);

// Upper case, one byte to one byte, so a text keeps its length: a-z, the accented small letters, š, œ, ž
// and ÿ. Letters without a capital in the code page (ß, µ) stay as they are.
unsigned char upperCaseByte(unsigned char byte);
std::string upperCaseBytes(std::string_view text);

}  // namespace store
