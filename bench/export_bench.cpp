// Exporting a journal of 10,000 entries (60.6 MB of varied prose) to Markdown in a file, the whole user
// action: the program starts, reads every record, writes the file, flushes it and its folder so that the
// export stands on the disk, and ends. The baseline is the least that work can cost: one read and one
// write of the same bytes, entries.dat copied into a file through a buffer of a megabyte, and the same two
// flushes. The output file is removed before each run, outside the time measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "bench/bench_support.h"
#include "bench/export_support.h"

namespace {

void copyThroughBuffer(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) throw std::runtime_error("open failed");
    std::vector<char> buffer(size_t{1} << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) throw std::runtime_error("read failed");
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put <= 0) throw std::runtime_error("write failed");
            done += put;
        }
    }
    if (::fsync(out) != 0) throw std::runtime_error("fsync failed");
    ::close(in);
    ::close(out);
    const std::string folder = to.substr(0, to.rfind('/') + 1);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || ::fsync(folderFd) != 0) throw std::runtime_error("cannot flush " + folder);
    ::close(folderFd);
}

void BM_ExportMarkdown(benchmark::State& state) {
    const std::string& folder = bench_support::sharedJournal(static_cast<int32_t>(state.range(0)));
    const std::string out = folder + "/export-bench.md";
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(out.c_str());
        state.ResumeTiming();
        bench_support::runExport({"--folder", folder, "--format", "markdown", "-o", out});
    }
    ::unlink(out.c_str());
}
BENCHMARK(BM_ExportMarkdown)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyJournal(benchmark::State& state) {
    const std::string& folder = bench_support::sharedJournal(static_cast<int32_t>(state.range(0)));
    const std::string out = folder + "/export-bench.copy";
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(out.c_str());
        state.ResumeTiming();
        copyThroughBuffer(folder + "/entries.dat", out);
    }
    ::unlink(out.c_str());
}
BENCHMARK(BM_CopyJournal)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

WENDLE_BENCH_RATIO("export to Markdown vs one read, write and flush of entries.dat, 10,000 entries",
                   "BM_ExportMarkdown/10000", "BM_CopyJournal/10000", 3.0);
