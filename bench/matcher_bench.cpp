// The wildcard matcher on a whole entry's worth of text (6000 bytes), next to the plain scans of the same
// bytes that bound what any matcher can do: memchr for one byte, std::string_view::find for a word.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "matcher/wildcard_match.h"

namespace {

constexpr std::size_t entryLength = 6000;

const std::string& allAs() {
    static const std::string text(entryLength, 'A');
    return text;
}

// Upper-cased diary prose with many near misses (RAIN, RAT, BOW, RAINY) but no RAINBOW.
const std::string& prose() {
    static const std::string text = [] {
        const std::string_view sentence =
            "IT RAINED ALL DAY, A RAT RAN PAST THE BARN, AND AFTER THE RAINY HOURS A BOW OF COLOUR ROSE. ";
        std::string t;
        while (t.size() < entryLength) t += sentence;
        t.resize(entryLength);
        return t;
    }();
    return text;
}

void matchBench(benchmark::State& state, const char* pattern, const std::string& text) {
    const auto compiled = matcher::compileWildcard(pattern);
    if (!compiled) {
        state.SkipWithError("invalid pattern");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(compiled->matches(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_StarsOfAThenB_OnAs(benchmark::State& state) { matchBench(state, "*A*A*A*A*A*A*A*A*B", allAs()); }
// The trailing star keeps the last segment from being checked at the end of the text, so B is looked for
// through the whole text.
void BM_StarsOfAThenBThenStar_OnAs(benchmark::State& state) {
    matchBench(state, "*A*A*A*A*A*A*A*A*B*", allAs());
}
void BM_StarB_OnAs(benchmark::State& state) { matchBench(state, "*B", allAs()); }
void BM_StarBStar_OnAs(benchmark::State& state) { matchBench(state, "*B*", allAs()); }
void BM_Rainbow_OnProse(benchmark::State& state) { matchBench(state, "*RAINBOW*", prose()); }

void BM_Baseline_MemchrB_OnAs(benchmark::State& state) {
    const std::string& text = allAs();
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memchr(text.data(), 'B', text.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Baseline_FindRainbow_OnProse(benchmark::State& state) {
    const std::string_view text = prose();
    if (text.find("RAINBOW") != std::string_view::npos) {
        state.SkipWithError("the prose must not hold the word");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.find("RAINBOW"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_StarsOfAThenB_OnAs);
BENCHMARK(BM_StarsOfAThenBThenStar_OnAs);
BENCHMARK(BM_StarB_OnAs);
BENCHMARK(BM_StarBStar_OnAs);
BENCHMARK(BM_Baseline_MemchrB_OnAs);
BENCHMARK(BM_Rainbow_OnProse);
BENCHMARK(BM_Baseline_FindRainbow_OnProse);
