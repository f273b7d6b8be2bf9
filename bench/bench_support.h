#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

namespace bench_support {

// The text of entry n of a bench journal: 6000 characters of lower-case words, spaces and CR LF line
// breaks, different for every n and the same in every run. No entry holds a 'z' or a 'Z' anywhere (nor
// does its day or date), so a search for any text with a z finds nothing.
std::string entryText(int32_t n);

// Writes a journal of `entries` whole records to `path`, replacing what stood there: entry n is dated
// n - 1 days after Saturday, January 1, 2000, has entryText(n) and a rating from 1 to 5 that varies.
// The records go out in large buffered writes, so 10,000 entries take well under a second.
void writeJournal(const std::string& path, int32_t entries);

// A folder holding entries.dat of `entries` records, written on the first call and kept for the whole
// run. Showing entries leaves it as it is (the write-back of a show writes the same bytes); a benchmark
// that adds or deletes entries must write its own with writeJournal.
const std::string& sharedJournal(int32_t entries);

// Names a ratio for scripts/bench to print after the run: the median time of benchmark `ours` over that of
// `baseline`, with the largest value it may reach. Names are the full names that --benchmark_list_tests
// prints (a trailing /manual_time or /real_time may be left off). The ratio travels in the run's context,
// so it is in the program's JSON output next to the figures it is made of.
bool declareRatio(const std::string& title, const std::string& ours, const std::string& baseline,
                  double target);

}  // namespace bench_support

#define WENDLE_BENCH_CONCAT_(a, b) a##b
#define WENDLE_BENCH_CONCAT(a, b) WENDLE_BENCH_CONCAT_(a, b)
// At namespace scope in a bench file: WENDLE_BENCH_RATIO("start-up", "BM_A/1", "BM_B/1", 1.10);
#define WENDLE_BENCH_RATIO(title, ours, baseline, target)                                   \
    [[maybe_unused]] static const bool WENDLE_BENCH_CONCAT(wendleBenchRatio, __COUNTER__) = \
        bench_support::declareRatio(title, ours, baseline, target)
