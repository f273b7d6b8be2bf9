// libFuzzer target: the wildcard matcher against the std::regex reference on any bytes, and the search's
// quick test of the raw text against the matcher. The first byte of the input is the length of the
// pattern, the bytes after the pattern are the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string_view>

#include "matcher/literal_prefilter.h"
#include "matcher/wildcard_match.h"
#include "store/code_page.h"
#include "tests/support/wildcard_reference.h"

namespace {

// Beyond this the reference takes long enough to slow the fuzzer down to a crawl.
constexpr std::size_t maxLength = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view pattern = rest.substr(0, data[0]);
    const std::string_view text = rest.substr(pattern.size());
    if (pattern.size() > maxLength || text.size() > maxLength) return 0;

    std::optional<bool> expected;
    try {
        expected = testing_support::referenceWildcardMatch(pattern, text);
    } catch (const std::regex_error& e) {
        // Only the reference's own limits are a reason to skip; any other error is a fault in it.
        if (e.code() == std::regex_constants::error_complexity ||
            e.code() == std::regex_constants::error_stack)
            return 0;
        throw;
    }

    const auto compiled = matcher::compileWildcard(pattern);
    if (compiled.has_value() != expected.has_value()) std::abort();
    if (!compiled) return 0;
    std::uint64_t steps = 0;
    if (compiled->matches(text, steps) != *expected) std::abort();
    if (compiled->matches(text) != *expected) std::abort();
    if (steps > (text.size() + 1) * (pattern.size() + 1)) std::abort();

    // The search's quick test on the raw text may pass over a text only when the pattern does not match it
    // in upper case.
    if (const auto prefilter = matcher::LiteralPrefilter::forPattern(*compiled)) {
        if (compiled->matches(store::upperCaseBytes(text)) && !prefilter->holdsWord(text)) std::abort();
    }
    return 0;
}
