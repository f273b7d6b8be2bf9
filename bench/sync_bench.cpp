// The floors that the journal's work in a synced folder is held against, on a person's journal of 100,000
// entries (tests/support/prose_journal.h): one read of two copies of it that differ in 100 entries, as a
// sync tool leaves the journal and its conflict copy (the least a merge of the two can cost), and one
// fstat of the open journal (the least the look before a store can cost, since it reads nothing).
//
// Links store and benchmark; expects the benchmarks' main.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "store/entry_record.h"

namespace {

constexpr int32_t kDiffering = 100;

// The journal and, beside it, its copy with every 1000th entry's first letter changed: two sides of a
// sync that each changed other entries.
struct TwoCopies {
    testing_support::TempFolder folder;
    std::string journal = folder.path() + "/entries.dat";
    std::string copy = folder.path() + "/entries.sync-conflict-20270102-083650-2CLROGF.dat";

    explicit TwoCopies(int32_t entries) {
        bench_support::freshCopy(bench_support::sharedJournal(entries) + "/entries.dat", journal);
        bench_support::freshCopy(journal, copy);
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        const int32_t step = entries / kDiffering;
        for (int32_t n = 1; n <= entries; n += step) {
            const char changed = 'Q';
            // The text begins after the day (20 bytes) and the date (35).
            if (::pwrite(fd, &changed, 1, store::recordOffset(n) + 55) != 1) break;
        }
        ::fsync(fd);
        ::close(fd);
    }
};

int64_t readWhole(const std::string& path, std::vector<char>& block) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int64_t total = 0;
    for (ssize_t got; (got = ::pread(fd, block.data(), block.size(), total)) > 0;) total += got;
    benchmark::DoNotOptimize(block.data());
    ::close(fd);
    return total;
}

void BM_ReadBothCopies(benchmark::State& state) {
    const auto entries = static_cast<int32_t>(state.range(0));
    TwoCopies copies(entries);
    std::vector<char> block(size_t{1} << 20);
    int64_t total = 0;
    for (auto _ : state) total = readWhole(copies.journal, block) + readWhole(copies.copy, block);
    if (total != 2 * int64_t{entries} * store::kEntryRecordLength) return state.SkipWithError("short read");
    state.counters["megabytes_per_second"] =
        benchmark::Counter(static_cast<double>(total) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FstatOpenJournal(benchmark::State& state) {
    const std::string path =
        bench_support::sharedJournal(static_cast<int32_t>(state.range(0))) + "/entries.dat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return state.SkipWithError("cannot open the journal");
    struct stat seen {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(::fstat(fd, &seen));
        benchmark::DoNotOptimize(seen.st_ctim);
    }
    ::close(fd);
}

}  // namespace

BENCHMARK(BM_ReadBothCopies)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FstatOpenJournal)->Arg(100000)->Unit(benchmark::kMicrosecond);

WENDLE_BENCH_STATED("one read of a journal and its conflict copy, 100 entries apart, 100,000 entries",
                    "BM_ReadBothCopies/100000", "megabytes_per_second");
WENDLE_BENCH_LIMIT("one fstat of the open journal, the floor of the look before a store, 100,000 entries",
                   "BM_FstatOpenJournal/100000", 50e-6);
