#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace bench_support {

struct ExportRun {
    long peakKiB = 0;       // its peak resident size
    double cpuSeconds = 0;  // the processor time it took, in the program and in the kernel, all threads
};

// Runs wendle-journal-export (the one built beside the benchmarks) with `arguments` and waits for it;
// throws when it does not end with status 0.
ExportRun runExport(const std::vector<std::string>& arguments);

}  // namespace bench_support
