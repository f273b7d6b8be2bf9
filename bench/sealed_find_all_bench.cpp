// Find All on an encrypted journal of 100,000 entries, a person's journal with a word planted in every
// 150th entry (bench/find_all_support.h), encrypted as `--encrypt` does it: the journal's own pass, without
// the window, for the first slice the window reads (its first rows) and for the whole journal, next to the
// search that finds nothing on the same journal. Every record is opened (decrypted) as the pass reaches it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/find_all_support.h"
#include "bench/sealed_support.h"
#include "journal/conversion.h"
#include "journal/find_all.h"
#include "journal/journal.h"
#include "matcher/text_wildcard.h"
#include "store/record_blocks.h"

namespace {

constexpr int32_t kEntries = 100000;

// The planted journal copied and encrypted once for the run.
const std::string& sealedPlanted() {
    static std::unique_ptr<testing_support::TempFolder> folder;
    if (!folder) {
        folder = std::make_unique<testing_support::TempFolder>();
        std::filesystem::copy_file(bench_support::plantedJournal(kEntries) + "/entries.dat",
                                   folder->file("entries.dat"));
        if (journal::encryptJournal(folder->path(), bench_support::kSealedPassword).result !=
            journal::ConversionResult::Done)
            folder.reset();
    }
    static const std::string none;
    return folder ? folder->path() : none;
}

struct Opened {
    journal::Journal journal;
    bool open() {
        const std::string& folder = sealedPlanted();
        if (folder.empty() || !journal.lock(folder)) return false;
        journal.openSealed(bench_support::sealedKey(folder));
        return true;
    }
};

void findAll(benchmark::State& state, const char* pattern, int32_t last, size_t expected) {
    Opened opened;
    if (!opened.open()) return state.SkipWithError("the sealed journal did not open");
    const auto compiled = journal::FindPattern::compileText(pattern);
    std::vector<journal::FoundEntry> found;
    for (auto _ : state) {
        found.clear();
        opened.journal.findAll({&*compiled, {}}, 1, last, found);
        if (found.size() != expected) return state.SkipWithError("not the rows planted");
    }
    state.SetItemsProcessed(state.iterations() * last);
}

// The window's first slice: two blocks of records.
void BM_SealedFindAllFirstRows(benchmark::State& state) {
    constexpr int32_t slice = 2 * store::RecordBlockReader::kRecordsPerBlock;
    findAll(state, "*kingfisher*", slice,
            (slice + bench_support::kPlantedEvery - 1) / bench_support::kPlantedEvery);
}

void BM_SealedFindAllEveryRow(benchmark::State& state) {
    findAll(state, "*kingfisher*", kEntries,
            (kEntries + bench_support::kPlantedEvery - 1) / bench_support::kPlantedEvery);
}

// A word of Cyrillic letters gives the quick test on the raw bytes nothing to look for: every record is
// put into case keys and matched.
void BM_SealedFindAllCyrillicNothing(benchmark::State& state) { findAll(state, "*радуга*", kEntries, 0); }

void BM_SealedSearchFindingNothing(benchmark::State& state) {
    Opened opened;
    if (!opened.open()) return state.SkipWithError("the sealed journal did not open");
    const auto pattern = matcher::compileTextWildcard("*rainbow*");
    for (auto _ : state) {
        if (opened.journal.findFirst(*pattern) != 0) return state.SkipWithError("found a rainbow");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

}  // namespace

BENCHMARK(BM_SealedFindAllFirstRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SealedFindAllEveryRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SealedFindAllCyrillicNothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SealedSearchFindingNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

WENDLE_BENCH_LIMIT("sealed: Find All's first rows (the first slice), 100,000 entries",
                   "BM_SealedFindAllFirstRows", 0.1);
WENDLE_BENCH_RATIO("sealed: Find All, a word in 1 entry of 150, vs the search that finds nothing, 100,000",
                   "BM_SealedFindAllEveryRow", "BM_SealedSearchFindingNothing", 1.5);
