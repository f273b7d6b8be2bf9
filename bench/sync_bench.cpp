// The journal's work in a synced folder, on a person's journal of 100,000 entries
// (tests/support/prose_journal.h), and the floors it is held against: the merge's read and hash of a
// journal and its conflict copy that differ in 100 entries, and its plan against the base, beside one read
// of the two (the least a merge of them can cost); one fstat of the open journal (the least the look
// before a store can cost, since it reads nothing).
//
// Links journal, store and benchmark; expects the benchmarks' main.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "journal/sync_merge.h"
#include "store/entry_base.h"
#include "store/entry_record.h"

namespace {

constexpr int32_t kDiffering = 100;

// The journal and, beside it, its copy with the first letter of every 1000th entry changed: two sides of a
// sync that each changed other entries.
struct TwoCopies {
    testing_support::TempFolder folder;
    std::string journal = folder.path() + "/entries.dat";
    std::string copy = folder.path() + "/entries.sync-conflict-20270102-083650-2CLROGF.dat";

    explicit TwoCopies(int32_t entries) {
        bench_support::freshCopy(bench_support::sharedJournal(entries) + "/entries.dat", journal);
        bench_support::freshCopy(journal, copy);
        const int fd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        const int32_t step = entries / kDiffering;
        for (int32_t n = 1; n <= entries; n += step) {
            // The text begins after the day (20 bytes) and the date (35); its first byte, one bit flipped.
            const int64_t at = store::recordOffset(n) + 55;
            char byte = 0;
            if (::pread(fd, &byte, 1, at) != 1) break;
            byte = static_cast<char>(byte ^ 1);
            if (::pwrite(fd, &byte, 1, at) != 1) break;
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
    if (total != 2 * int64_t{entries} * store::kEntryRecordLength) state.SkipWithError("short read");
}

// Every record's hash, read in blocks of a megabyte, as the merge reads each side.
std::vector<store::RecordHash> hashWhole(const std::string& path, std::vector<char>& block) {
    std::vector<store::RecordHash> hashes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return hashes;
    const size_t perBlock = block.size() / store::kEntryRecordLength * store::kEntryRecordLength;
    int64_t at = 0;
    for (ssize_t got; (got = ::pread(fd, block.data(), perBlock, at)) > 0; at += got) {
        for (ssize_t r = 0; r + store::kEntryRecordLength <= got; r += store::kEntryRecordLength)
            hashes.push_back(store::hashRecord(reinterpret_cast<const unsigned char*>(block.data()) + r,
                                               store::kEntryRecordLength));
    }
    ::close(fd);
    return hashes;
}

// The base is the journal as this side last stored it; the copy changed 100 entries since.
void BM_HashAndPlan(benchmark::State& state) {
    const auto entries = static_cast<int32_t>(state.range(0));
    TwoCopies copies(entries);
    std::vector<char> block(size_t{1} << 20);
    const std::vector<store::RecordHash> base = hashWhole(copies.journal, block);
    journal::MergePlan plan;
    for (auto _ : state) {
        const std::vector<store::RecordHash> ours = hashWhole(copies.journal, block);
        const std::vector<store::RecordHash> theirs = hashWhole(copies.copy, block);
        plan = journal::SyncMerge(&base, ours, theirs);
        benchmark::DoNotOptimize(plan.records.data());
    }
    if (plan.taken != kDiffering || plan.records.size() != static_cast<size_t>(entries))
        state.SkipWithError(("the plan took " + std::to_string(plan.taken) + ", added " +
                             std::to_string(plan.added) + ", kept both " + std::to_string(plan.keptBoth) +
                             ", removed " + std::to_string(plan.removed) + " of " +
                             std::to_string(plan.records.size()))
                                .c_str());
}

// The plan alone, over hashes made once: what the merge adds to the read and the hash.
void BM_PlanOnly(benchmark::State& state) {
    const auto entries = static_cast<int32_t>(state.range(0));
    TwoCopies copies(entries);
    std::vector<char> block(size_t{1} << 20);
    const std::vector<store::RecordHash> base = hashWhole(copies.journal, block);
    const std::vector<store::RecordHash> theirs = hashWhole(copies.copy, block);
    for (auto _ : state) benchmark::DoNotOptimize(journal::SyncMerge(&base, base, theirs).records.data());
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
BENCHMARK(BM_HashAndPlan)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlanOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FstatOpenJournal)->Arg(100000)->Unit(benchmark::kMicrosecond);

WENDLE_BENCH_RATIO(
    "merge's read, hash and plan of a journal and its conflict copy, 100 entries apart, vs one read of both, "
    "100,000 entries",
    "BM_HashAndPlan/100000", "BM_ReadBothCopies/100000", 1.5);
WENDLE_BENCH_LIMIT("one fstat of the open journal, the floor of the look before a store, 100,000 entries",
                   "BM_FstatOpenJournal/100000", 50e-6);
