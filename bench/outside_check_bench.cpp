// The look before every store of the plain journal for a change made by another program: one fstat of the
// open journal and one fstatat of its name, against one fstat alone. The journal lies in the system's
// temporary folder. The one fstat alone is printed beside it, to show what the look at the name adds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "journal/outside_change.h"
#include "tests/support/temp_folder.h"

namespace {

struct OpenFolder {
    OpenFolder() {
        folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fd = ::open(folder.file("entries.dat").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (folderFd < 0 || fd < 0 || ::ftruncate(fd, 6057 * 1000) != 0)
            throw std::runtime_error("cannot make the journal");
    }
    ~OpenFolder() {
        ::close(fd);
        ::close(folderFd);
    }
    testing_support::TempFolder folder;
    int folderFd = -1;
    int fd = -1;
};

void BM_OutsideCheck(benchmark::State& state) {
    OpenFolder open;
    journal::OutsideWatch watch;
    watch.watch(open.folderFd, open.fd, "entries.dat", open.folder.file("entries.dat"));
    for (auto _ : state) benchmark::DoNotOptimize(watch.look());
}
BENCHMARK(BM_OutsideCheck);

void BM_OneFstat(benchmark::State& state) {
    OpenFolder open;
    struct stat info {};
    for (auto _ : state) benchmark::DoNotOptimize(::fstat(open.fd, &info));
}
BENCHMARK(BM_OneFstat);

}  // namespace

WENDLE_BENCH_LIMIT("the check before a store (fstat and fstatat)", "BM_OutsideCheck", 50e-6);
