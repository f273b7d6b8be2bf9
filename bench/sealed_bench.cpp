// The sealed journal beside the plain one, in the same run, on a person's journal of 100,000 entries
// (tests/support/prose_journal.h), each sealed as `--encrypt` seals it:
//   - opening it, Argon2id included (3 passes over 128 MiB, one thread), to the newest entry read;
//   - Next, Previous and Save as the journal does them for the window: the entry shown stored, the one
//     beside it read; a changed entry stored through the redo file, flushed;
//   - the search for a word found nowhere, on every core;
//   - the first Life-Graph's walk, which writes back what showing every entry changes;
//   - the encryption itself, against one read of the plain file, one write of the sealed file's bytes
//     and one flush.
// These are the journal's own work, without the window, to show where the window's time goes; the
// window's rows, from the click, are in sealed_window_bench.cpp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sealed_support.h"
#include "journal/conversion.h"
#include "journal/journal.h"
#include "matcher/text_wildcard.h"
#include "matcher/wildcard_match.h"
#include "sealed/journal_header.h"
#include "store/entry_record.h"
#include "store/fixed_text.h"

namespace {

using bench_support::JournalShape;
constexpr int32_t kEntries = 100000;

const std::string& plainFolder(JournalShape shape) { return bench_support::sharedJournal(kEntries, shape); }
const std::string& sealedFolder(JournalShape shape) { return bench_support::sealedJournal(kEntries, shape); }

// Opening as the program opens: the folder locked, the journal counted, the newest entry read. The sealed
// journal's key is opened from its header with the password first, as the gate does.
void BM_OpenPlain(benchmark::State& state) {
    const std::string& folder = plainFolder(JournalShape::AsShown);
    for (auto _ : state) {
        journal::Journal journal;
        if (!journal.lock(folder)) return state.SkipWithError("locked");
        journal.open();
        store::EntryRecord record;
        journal.read(journal.entryCount(), record);
        benchmark::DoNotOptimize(record);
    }
}

void BM_OpenSealed(benchmark::State& state) {
    const std::string& folder = sealedFolder(JournalShape::AsShown);
    for (auto _ : state) {
        journal::Journal journal;
        if (!journal.lock(folder)) return state.SkipWithError("locked");
        journal.openSealed(bench_support::sealedKey(folder));
        journal::TextEntry entry;
        if (!journal.readText(journal.entryCount(), entry)) return state.SkipWithError("damaged");
        benchmark::DoNotOptimize(entry);
    }
}

// A step of Next or Previous: the entry shown stored as the window shows it (unchanged, so nothing is
// written), then the entry beside it read. Each run goes on from where the one before stopped.
template <bool Sealed>
void stepThrough(benchmark::State& state, int step) {
    static int32_t at[2] = {1, kEntries};
    int32_t& n = at[step > 0 ? 0 : 1];
    journal::Journal journal;
    const std::string& folder =
        Sealed ? sealedFolder(JournalShape::AsShown) : plainFolder(JournalShape::AsShown);
    if (!journal.lock(folder)) return state.SkipWithError("locked");
    if constexpr (Sealed) {
        journal.openSealed(bench_support::sealedKey(folder));
    } else {
        journal.open();
    }
    store::EntryRecord record;
    journal::TextEntry entry;
    auto read = [&](int32_t k) {
        if constexpr (Sealed) {
            journal.readText(k, entry);
        } else {
            journal.read(k, record);
        }
    };
    read(n);
    for (auto _ : state) {
        if constexpr (Sealed) {
            journal.storeText(n, entry);
        } else {
            journal.store(n, record);
        }
        n += step;
        if (n < 1 || n > kEntries) n = step > 0 ? 1 : kEntries;
        read(n);
    }
}

void BM_NextPlain(benchmark::State& state) { stepThrough<false>(state, 1); }
void BM_NextSealed(benchmark::State& state) { stepThrough<true>(state, 1); }
void BM_PreviousPlain(benchmark::State& state) { stepThrough<false>(state, -1); }
void BM_PreviousSealed(benchmark::State& state) { stepThrough<true>(state, -1); }

// Save of a changed entry: every store changes the last word of the text, so that it is written through
// the redo file and flushed each time. On a copy of a thousand entries of the same journal, so that the
// shared ones stay as they were.
template <bool Sealed>
void save(benchmark::State& state) {
    testing_support::TempFolder work;
    bench_support::writeJournal(work.file("entries.dat"), 1000, JournalShape::AsShown);
    if (Sealed && journal::encryptJournal(work.path(), bench_support::kSealedPassword).result !=
                      journal::ConversionResult::Done)
        return state.SkipWithError("cannot encrypt");
    journal::Journal journal;
    if (!journal.lock(work.path())) return state.SkipWithError("locked");
    if constexpr (Sealed) {
        journal.openSealed(bench_support::sealedKey(work.path()));
    } else {
        journal.open();
    }
    const int32_t n = 500;
    store::EntryRecord record;
    journal::TextEntry entry;
    if constexpr (Sealed) {
        journal.readText(n, entry);
    } else {
        journal.read(n, record);
    }
    int64_t saves = 0;
    for (auto _ : state) {
        const char word = static_cast<char>('a' + saves++ % 2);
        if constexpr (Sealed) {
            entry.text.back() = word;
            journal.storeText(n, entry);
        } else {
            record.EntryText[100] = word;
            journal.store(n, record);
        }
    }
}

void BM_SavePlain(benchmark::State& state) { save<false>(state); }
void BM_SaveSealed(benchmark::State& state) { save<true>(state); }

// The search for a word that no entry holds, on as many threads as the search takes.
void BM_SearchPlain(benchmark::State& state) {
    journal::Journal journal;
    if (!journal.lock(plainFolder(JournalShape::AsShown))) return state.SkipWithError("locked");
    journal.open();
    const auto pattern = matcher::compileWildcard("*RAINBOW*");
    for (auto _ : state) {
        if (journal.findFirst(*pattern) != 0) return state.SkipWithError("found a rainbow");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_SearchSealed(benchmark::State& state) {
    const std::string& folder = sealedFolder(JournalShape::AsShown);
    journal::Journal journal;
    if (!journal.lock(folder)) return state.SkipWithError("locked");
    journal.openSealed(bench_support::sealedKey(folder));
    const auto pattern = matcher::compileTextWildcard("*rainbow*");
    for (auto _ : state) {
        if (journal.findFirst(*pattern) != 0) return state.SkipWithError("found a rainbow");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// The first Life-Graph's walk, on a fresh copy of the journal as a person keeps it (made and flushed
// outside the clock), with the journal opened outside it too.
template <bool Sealed>
void firstWalk(benchmark::State& state) {
    const std::string name = Sealed ? "entries.sealed" : "entries.dat";
    const std::string pristine =
        (Sealed ? sealedFolder(JournalShape::AsKept) : plainFolder(JournalShape::AsKept)) + "/" + name;
    testing_support::TempFolder work;
    std::optional<sealed::JournalKey> key;
    if constexpr (Sealed) key = bench_support::sealedKey(sealedFolder(JournalShape::AsKept));
    for (auto _ : state) {
        state.PauseTiming();
        bench_support::freshCopy(pristine, work.file(name));
        std::optional<journal::Journal> journal;
        journal.emplace();
        if (!journal->lock(work.path())) return state.SkipWithError("locked");
        if constexpr (Sealed) {
            journal->openSealed(std::move(*key));
        } else {
            journal->open();
        }
        state.ResumeTiming();
        const journal::LifeGraphWalk walk = journal->walkShown(0);
        benchmark::DoNotOptimize(walk);
        state.PauseTiming();
        journal.reset();
        if constexpr (Sealed) key = bench_support::sealedKey(sealedFolder(JournalShape::AsKept));
        state.ResumeTiming();
    }
}

void BM_FirstLifeGraphPlain(benchmark::State& state) { firstWalk<false>(state); }
void BM_FirstLifeGraphSealed(benchmark::State& state) { firstWalk<true>(state); }

// --encrypt of the journal, on a fresh copy of the plain journal each time (outside the clock).
void BM_Encrypt(benchmark::State& state) {
    const std::string pristine = plainFolder(JournalShape::AsKept) + "/entries.dat";
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::TempFolder work;
        bench_support::freshCopy(pristine, work.file("entries.dat"));
        state.ResumeTiming();
        if (journal::encryptJournal(work.path(), bench_support::kSealedPassword).result !=
            journal::ConversionResult::Done)
            return state.SkipWithError("cannot encrypt");
        state.PauseTiming();
        std::filesystem::remove(work.file("entries.sealed"));
        state.ResumeTiming();
    }
}

// The least an encryption's files can cost: the plain file read once in 1 MiB blocks, a file of the sealed
// journal's length written in the same blocks, and one flush of it.
void BM_ReadWriteFlush(benchmark::State& state) {
    const std::string pristine = plainFolder(JournalShape::AsKept) + "/entries.dat";
    const auto sealedLength = static_cast<int64_t>(
        std::filesystem::file_size(sealedFolder(JournalShape::AsKept) + "/entries.sealed"));
    std::vector<char> block(size_t{1} << 20);
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::TempFolder work;
        bench_support::freshCopy(pristine, work.file("entries.dat"));
        state.ResumeTiming();
        const int in = ::open(work.file("entries.dat").c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(work.file("copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (in < 0 || out < 0) return state.SkipWithError("cannot open");
        for (ssize_t got; (got = ::read(in, block.data(), block.size())) > 0;)
            benchmark::DoNotOptimize(block.data());
        for (int64_t written = 0; written < sealedLength;) {
            const ssize_t put =
                ::write(out, block.data(),
                        static_cast<size_t>(std::min<int64_t>(block.size(), sealedLength - written)));
            if (put <= 0) return state.SkipWithError("cannot write");
            written += put;
        }
        if (::fsync(out) != 0) return state.SkipWithError("cannot flush");
        ::close(out);
        ::close(in);
        state.PauseTiming();
        std::filesystem::remove(work.file("copy"));
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_OpenPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NextSealed)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PreviousPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PreviousSealed)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SavePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each of these copies a journal of 0.6 or 2.5 GB outside the clock: a few runs of one.
BENCHMARK(BM_FirstLifeGraphPlain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_FirstLifeGraphSealed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReadWriteFlush)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

WENDLE_BENCH_LIMIT("sealed: open 100,000 entries, Argon2id (3 passes, 128 MiB) included", "BM_OpenSealed",
                   0.5);
WENDLE_BENCH_RATIO("sealed: the search's pass for rainbow, nowhere, vs plain, 100,000 entries",
                   "BM_SearchSealed", "BM_SearchPlain", 2.0);
WENDLE_BENCH_RATIO("sealed: the first Life-Graph's walk vs plain, 100,000 entries", "BM_FirstLifeGraphSealed",
                   "BM_FirstLifeGraphPlain", 1.5);
WENDLE_BENCH_RATIO("sealed: --encrypt vs one read, one write, one flush, 100,000 entries", "BM_Encrypt",
                   "BM_ReadWriteFlush", 1.5);
