#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/prose_journal.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

namespace benchmark {
class State;
}

namespace bench_support {

using testing_support::JournalShape;

// Writes a journal of `entries` whole records to `path`, replacing what stood there: a person's journal of
// that shape (tests/support/prose_journal.h). 100,000 entries take a few seconds.
// The journal window's font for the whole application, as the program sets it (after the QApplication is
// made), so that a benchmark lays out and paints what the program does.
void useWindowFont();

void writeJournal(const std::string& path, int32_t entries, JournalShape shape = JournalShape::AsKept);

// A folder holding entries.dat of `entries` records of that shape, written on the first call and kept for
// the whole run. A benchmark that changes the journal (adds, deletes, or shows the entries of an AsKept
// journal, which writes some of them back) must write its own or copy this one with freshCopy.
const std::string& sharedJournal(int32_t entries, JournalShape shape = JournalShape::AsKept);

// Copies the file `from` to `to`, replacing it, in blocks of a megabyte, and flushes the copy, so that the
// flushes of what runs on it next do not carry the copy's own writes.
void freshCopy(const std::string& from, const std::string& to);

// Names a ratio for scripts/bench to print after the run: the median time of benchmark `ours` over that of
// `baseline`, with the largest value it may reach. Names are those that --benchmark_list_tests prints; the
// parts that options of the run add (/iterations:3, /repeats:5, /real_time, /manual_time) may be left off.
// The ratio travels in the run's context, so it is in the program's JSON output next to the figures it is
// made of.
bool declareRatio(const std::string& title, const std::string& ours, const std::string& baseline,
                  double target);

// Names a time for scripts/bench to hold the median of benchmark `ours` against: at most `seconds`.
bool declareLimit(const std::string& title, const std::string& ours, double seconds);

// Names a time that has no target, only a figure to state: scripts/bench prints the median of `ours` and
// the median of its counter `counter` (such as pages per second).
bool declareStated(const std::string& title, const std::string& ours, const std::string& counter);

// The baselines of the journal's walks: the journal at `path` read from start to end in 1 MiB blocks, and
// nothing done with them, on one thread or in two halves at once on two. state.range(0) is its number of
// entries. False where the file did not open (the benchmark is then skipped with the reason).
bool readJournalBaseline(benchmark::State& state, const std::string& path, bool twoThreads);

}  // namespace bench_support

#define WENDLE_BENCH_CONCAT_(a, b) a##b
#define WENDLE_BENCH_CONCAT(a, b) WENDLE_BENCH_CONCAT_(a, b)
// At namespace scope in a bench file: WENDLE_BENCH_RATIO("start-up", "BM_A/1", "BM_B/1", 1.10);
#define WENDLE_BENCH_RATIO(title, ours, baseline, target)                                   \
    [[maybe_unused]] static const bool WENDLE_BENCH_CONCAT(wendleBenchRatio, __COUNTER__) = \
        bench_support::declareRatio(title, ours, baseline, target)
// At namespace scope in a bench file: WENDLE_BENCH_LIMIT("search, click to paint", "BM_Search/100000", 0.15);
#define WENDLE_BENCH_LIMIT(title, ours, seconds)                                            \
    [[maybe_unused]] static const bool WENDLE_BENCH_CONCAT(wendleBenchLimit, __COUNTER__) = \
        bench_support::declareLimit(title, ours, seconds)
// At namespace scope in a bench file: WENDLE_BENCH_STATED("PDF", "BM_Pdf/10000", "pages_per_second");
#define WENDLE_BENCH_STATED(title, ours, counter)                                            \
    [[maybe_unused]] static const bool WENDLE_BENCH_CONCAT(wendleBenchStated, __COUNTER__) = \
        bench_support::declareStated(title, ours, counter)
