#include "store/fixed_text.h"

#include <algorithm>

namespace store {

void putFixedText(std::span<char> field, std::string_view text) {
    const size_t kept = std::min(field.size(), text.size());
    std::copy_n(text.begin(), kept, field.begin());
    std::fill(field.begin() + kept, field.end(), ' ');
}

std::string_view trimSpaces(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace store
