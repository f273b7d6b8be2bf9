// Peak memory of wendle-journal-export on a journal of a given number of entries: writes the journal into
// a fresh folder, exports it to Markdown into /dev/null in a process of its own, and prints that process's
// peak resident size in KiB. scripts/bench runs it for two journal sizes and compares the figures.
//   export_memory ENTRIES
#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "bench/export_support.h"

int main(int argc, char** argv) {
    const long entries = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (entries < 1 || entries > 300000) {
        std::fprintf(stderr, "usage: export_memory ENTRIES (1 to 300000)\n");
        return 2;
    }
    testing_support::TempFolder folder;
    bench_support::writeJournal(folder.file("entries.dat"), static_cast<int32_t>(entries));
    std::printf("%ld\n", bench_support::runExport({"--folder", folder.path(), "-o", "/dev/null"}).peakKiB);
    return 0;
}
