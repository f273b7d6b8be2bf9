// Exporting a person's journal of 100,000 entries (606 MB, texts of 300 to 6,000 characters, so most of
// each text field is fill) into a file, in each format, the whole user action: the program starts, reads
// every record, writes the file, flushes it and its folder so that the export stands on the disk, and
// ends. Each format is set against its own baseline, the least that work can cost: one read of
// entries.dat, one write of exactly as many bytes as that format's export writes (taken from a run before
// the timing), and the same two flushes. The output file is removed before each run, outside the time
// measured. A second baseline asks the disk to start on each write as it is made, as the export does, so
// that its flush at the end waits for less: the least the same work costs done that way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/export_support.h"

namespace {

constexpr int32_t kEntries = 100000;

std::string outputOf(const std::string& folder, const std::string& format) {
    return folder + "/export-bench." + format;
}

// Returns the processor time the export took.
double exportTo(const std::string& folder, const std::string& format) {
    return bench_support::runExport({"--folder", folder, "--format", format, "-o", outputOf(folder, format)})
        .cpuSeconds;
}

// The size of the export of `format`, from one run of the export.
off_t exportedBytes(const std::string& folder, const std::string& format) {
    static std::map<std::string, off_t> sizes;
    if (const auto known = sizes.find(format); known != sizes.end()) return known->second;
    exportTo(folder, format);
    struct stat info {};
    if (::stat(outputOf(folder, format).c_str(), &info) != 0) throw std::runtime_error("no export written");
    ::unlink(outputOf(folder, format).c_str());
    return sizes[format] = info.st_size;
}

// One read of `from` through a buffer of a megabyte, the first `bytes` of it written to `to` as they come
// (the same number of bytes the export writes, from the same buffer the read fills), then `to` and its
// folder flushed. With `writeBack`, the disk is asked to start on each write as it is made, as the export
// does, so that the flush at the end waits for less.
void readWriteFlush(const std::string& from, const std::string& to, off_t bytes, bool writeBack) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) throw std::runtime_error("open failed");
    std::vector<char> buffer(size_t{1} << 20);
    off_t left = bytes;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) throw std::runtime_error("read failed");
        if (got == 0) break;
        const ssize_t wanted = static_cast<ssize_t>(std::min<off_t>(got, left));
        for (ssize_t done = 0; done < wanted;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(wanted - done));
            if (put <= 0) throw std::runtime_error("write failed");
            done += put;
        }
        if (writeBack && wanted > 0) ::sync_file_range(out, bytes - left, wanted, SYNC_FILE_RANGE_WRITE);
        left -= wanted;
    }
    if (left != 0) throw std::runtime_error("the journal is smaller than the export");
    if (::fsync(out) != 0) throw std::runtime_error("fsync failed");
    ::close(in);
    ::close(out);
    const std::string folder = to.substr(0, to.rfind('/') + 1);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || ::fsync(folderFd) != 0) throw std::runtime_error("cannot flush " + folder);
    ::close(folderFd);
}

void BM_Export(benchmark::State& state, const char* format) {
    const std::string& folder = bench_support::sharedJournal(static_cast<int32_t>(state.range(0)));
    const std::string out = outputOf(folder, format);
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(out.c_str());
        state.ResumeTiming();
        cpu += exportTo(folder, format);
    }
    // The benchmark's own processor time leaves out the export's process: its own is told here, in ms, to
    // set beside the baselines' CPU time.
    state.counters["export_cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    ::unlink(out.c_str());
}

void readWriteFlushOf(benchmark::State& state, const char* format, bool writeBack) {
    const std::string& folder = bench_support::sharedJournal(static_cast<int32_t>(state.range(0)));
    const off_t bytes = exportedBytes(folder, format);
    const std::string out = outputOf(folder, format) + ".baseline";
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(out.c_str());
        state.ResumeTiming();
        readWriteFlush(folder + "/entries.dat", out, bytes, writeBack);
    }
    state.counters["bytes_written"] = static_cast<double>(bytes);
    ::unlink(out.c_str());
}

void BM_ReadWriteFlush(benchmark::State& state, const char* format) {
    readWriteFlushOf(state, format, false);
}

void BM_ReadWriteBackFlush(benchmark::State& state, const char* format) {
    readWriteFlushOf(state, format, true);
}

// Each format, its baseline, and the baseline that starts the disk on each write as the export does.
#define WENDLE_EXPORT_BENCH(format)                           \
    BENCHMARK_CAPTURE(BM_Export, format, #format)             \
        ->Arg(kEntries)                                       \
        ->Unit(benchmark::kMillisecond)                       \
        ->UseRealTime();                                      \
    BENCHMARK_CAPTURE(BM_ReadWriteFlush, format, #format)     \
        ->Arg(kEntries)                                       \
        ->Unit(benchmark::kMillisecond)                       \
        ->UseRealTime();                                      \
    BENCHMARK_CAPTURE(BM_ReadWriteBackFlush, format, #format) \
        ->Arg(kEntries)                                       \
        ->Unit(benchmark::kMillisecond)                       \
        ->UseRealTime()

WENDLE_EXPORT_BENCH(markdown);
WENDLE_EXPORT_BENCH(json);
WENDLE_EXPORT_BENCH(csv);
WENDLE_EXPORT_BENCH(text);
WENDLE_EXPORT_BENCH(html);

// The PDF lays out and shapes every line with Pango, so it is timed on a journal of 10,000 entries, a
// few runs, and stated with its pages per second: no other export's work is a fair baseline for it.
constexpr int32_t kPdfEntries = 10000;

int pdfPages(const std::string& path) {
    FILE* info = ::popen(("pdfinfo '" + path + "'").c_str(), "r");
    if (info == nullptr) throw std::runtime_error("cannot run pdfinfo");
    char line[512];
    int pages = 0;
    while (std::fgets(line, sizeof line, info) != nullptr) std::sscanf(line, "Pages: %d", &pages);
    if (::pclose(info) != 0 || pages == 0) throw std::runtime_error("pdfinfo read no pages of " + path);
    return pages;
}

void BM_ExportPdf(benchmark::State& state) {
    const std::string& folder = bench_support::sharedJournal(static_cast<int32_t>(state.range(0)));
    const std::string out = outputOf(folder, "pdf");
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(out.c_str());
        state.ResumeTiming();
        cpu += bench_support::runExport({"--folder", folder, "--format", "pdf", "--paper", "a4", "-o", out})
                   .cpuSeconds;
    }
    const int pages = pdfPages(out);
    state.counters["pages"] = pages;
    state.counters["pages_per_second"] = benchmark::Counter(
        static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["export_cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    ::unlink(out.c_str());
}
BENCHMARK(BM_ExportPdf)
    ->Arg(kPdfEntries)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

#define WENDLE_EXPORT_RATIOS(format, name)                                                           \
    WENDLE_BENCH_RATIO("export to " name                                                             \
                       " vs one read of entries.dat, one write of its bytes and the flush, "         \
                       "100,000 entries",                                                            \
                       "BM_Export/" #format "/100000", "BM_ReadWriteFlush/" #format "/100000", 1.1); \
    WENDLE_BENCH_RATIO("export to " name                                                             \
                       " vs the same read, write and flush, the disk started on each write, "        \
                       "100,000 entries",                                                            \
                       "BM_Export/" #format "/100000", "BM_ReadWriteBackFlush/" #format "/100000", 1.1)

WENDLE_EXPORT_RATIOS(markdown, "Markdown");
WENDLE_EXPORT_RATIOS(json, "JSON");
WENDLE_EXPORT_RATIOS(csv, "CSV");
WENDLE_EXPORT_RATIOS(text, "text");
WENDLE_BENCH_RATIO("export to Markdown vs export to JSON, 100,000 entries", "BM_Export/markdown/100000",
                   "BM_Export/json/100000", 1.1);
WENDLE_EXPORT_RATIOS(html, "HTML");
WENDLE_BENCH_RATIO("export to HTML vs export to Markdown, 100,000 entries", "BM_Export/html/100000",
                   "BM_Export/markdown/100000", 1.5);
WENDLE_BENCH_STATED("export to PDF, A4, 10,000 entries", "BM_ExportPdf/10000", "pages_per_second");
