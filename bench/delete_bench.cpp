// Deleting an entry rewrites the whole journal, one record at a time through the store, and makes the
// result durable. The baseline is the plainest durable copy of the same bytes: copy_file_range and one
// fsync. Both run interleaved in one process, so that the page cache and the disk treat them alike, and
// the figures that matter are the ratios in the counters.
//
// Needs the store library and Google Benchmark (benchmark::benchmark and benchmark::benchmark_main); it
// defines no main of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/journal_rebuild.h"

namespace {

using Clock = std::chrono::steady_clock;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wendle-bench-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A journal of `entries` distinct records, flushed, as the master copy each run starts from.
void writeJournal(const std::string& path, int32_t entries) {
    store::EntryFile file = store::OpenEntryFile(path);
    store::EntryRecord record;
    store::putFixedText(record.DayName, "Thursday");
    store::putFixedText(record.DateText, "March 05, 1998");
    for (int32_t n = 1; n <= entries; ++n) {
        const std::string line = "Entry " + std::to_string(n) + " of the benchmark journal.\r\n";
        std::string text;
        while (text.size() + line.size() <= store::EntryRecord::kEntryTextWidth) text += line;
        store::putFixedText(record.EntryText, text);
        record.Rating = static_cast<int16_t>(1 + n % 5);
        store::WriteEntryRecord(file, n, record);
    }
    store::syncFile(file.fd(), file.path());
    store::CloseEntryFile(file);
}

// The baseline: the whole file copied in the kernel, then flushed once.
void copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(in >= 0 && out >= 0, "open");
    struct stat info {};
    check(::fstat(in, &info) == 0, "fstat");
    for (off_t left = info.st_size; left > 0;) {
        const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        check(moved > 0, "copy_file_range");
        left -= moved;
    }
    check(::fsync(out) == 0, "fsync");
    ::close(in);
    ::close(out);
}

double secondsOf(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One journal in a folder of its own, put back to its master copy before each deletion.
class Journal {
  public:
    explicit Journal(int32_t entries) : entries_(entries) {
        writeJournal(folder_.file("master.dat"), entries);
    }

    // Deletes entry 1 and returns the seconds it took. Putting the journal back is not timed; it is
    // flushed, so no write-back of it falls into the time measured.
    double timeDeletion() {
        copyFile(folder_.file("master.dat"), folder_.file(store::kJournalName));
        store::EntryFile journal = store::OpenEntryFile(folder_.file(store::kJournalName));
        const auto start = Clock::now();
        store::rebuildJournalWithout(journal, folder_.path(), entries_, 1);
        const double seconds = secondsOf(start);
        store::CloseEntryFile(journal);
        return seconds;
    }

    double timeCopy() {
        const std::string target = folder_.file("copy.dat");
        ::unlink(target.c_str());
        const auto start = Clock::now();
        copyFile(folder_.file("master.dat"), target);
        return secondsOf(start);
    }

    int64_t bytes() const { return int64_t{entries_} * store::kEntryRecordLength; }

  private:
    BenchFolder folder_;
    int32_t entries_;
};

// Deleting entry 1 of a 10,000-entry journal (60.6 MB) against copying the same file.
void BM_DeleteAgainstCopy(benchmark::State& state) {
    Journal journal(static_cast<int32_t>(state.range(0)));
    std::vector<double> deletions, copies;
    for (auto _ : state) {
        const double deletion = journal.timeDeletion();
        copies.push_back(journal.timeCopy());
        deletions.push_back(deletion);
        state.SetIterationTime(deletion);
    }
    state.counters["delete_ms"] = median(deletions) * 1e3;
    state.counters["copy_ms"] = median(copies) * 1e3;
    state.counters["ratio"] = median(deletions) / median(copies);
    state.counters["MB"] = static_cast<double>(journal.bytes()) / 1e6;
    state.SetBytesProcessed(state.iterations() * journal.bytes());
}
BENCHMARK(BM_DeleteAgainstCopy)->Arg(10000)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// Deleting in a 20,000-entry journal against a 10,000-entry one: the cost grows with the journal, no faster.
void BM_DeleteGrowth(benchmark::State& state) {
    Journal small(static_cast<int32_t>(state.range(0)));
    Journal large(static_cast<int32_t>(2 * state.range(0)));
    std::vector<double> smalls, larges;
    for (auto _ : state) {
        const double deletion = large.timeDeletion();
        smalls.push_back(small.timeDeletion());
        larges.push_back(deletion);
        state.SetIterationTime(deletion);
    }
    state.counters["small_ms"] = median(smalls) * 1e3;
    state.counters["large_ms"] = median(larges) * 1e3;
    state.counters["ratio"] = median(larges) / median(smalls);
}
BENCHMARK(BM_DeleteGrowth)->Arg(10000)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
