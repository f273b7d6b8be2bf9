#include "sealed/recovery_key.h"

#include <sodium.h>

#include <cstdint>

namespace sealed {

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr size_t kSymbols = (SecretKey::kSize * 8 + 4) / 5;
static_assert(kSymbols == 52);
constexpr size_t kGroup = 4;

// The value of a typed character, -1 for one to skip, -2 for one that is no part of a key.
int symbolValue(char c) {
    if (c == '-' || c == ' ') return -1;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') return 0;
    if (c == 'I' || c == 'L') return 1;
    for (int value = 0; value < 32; ++value) {
        if (kAlphabet[value] == c) return value;
    }
    return -2;
}

}  // namespace

std::string recoveryKeyText(const SecretKey& key) {
    std::string text;
    text.reserve(kSymbols + kSymbols / kGroup - 1);
    const unsigned char* bytes = key.data();
    for (size_t symbol = 0; symbol < kSymbols; ++symbol) {
        if (symbol > 0 && symbol % kGroup == 0) text.push_back('-');
        unsigned value = 0;
        for (size_t bit = symbol * 5; bit < symbol * 5 + 5; ++bit) {
            const unsigned set = bit < SecretKey::kSize * 8 ? (bytes[bit / 8] >> (7 - bit % 8)) & 1 : 0;
            value = value << 1 | set;
        }
        text.push_back(kAlphabet[value]);
    }
    return text;
}

std::optional<SecretKey> parseRecoveryKey(std::string_view text) {
    return SecretKey::filledBy([text](unsigned char* bytes) {
        sodium_memzero(bytes, SecretKey::kSize);
        size_t bit = 0;
        for (const char c : text) {
            const int value = symbolValue(c);
            if (value == -1) continue;
            if (value == -2 || bit >= kSymbols * 5) return false;
            for (int k = 4; k >= 0; --k) {
                const unsigned set = (static_cast<unsigned>(value) >> k) & 1;
                if (bit < SecretKey::kSize * 8) {
                    bytes[bit / 8] = static_cast<unsigned char>(bytes[bit / 8] | set << (7 - bit % 8));
                } else if (set != 0) {
                    return false;
                }
                ++bit;
            }
        }
        return bit == kSymbols * 5;
    });
}

}  // namespace sealed
