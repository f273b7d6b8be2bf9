#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace bench_support {

// Runs wendle-journal-export (the one built beside the benchmarks) with `arguments` and waits for it.
// Returns its peak resident size in KiB; throws when it does not end with status 0.
long runExport(const std::vector<std::string>& arguments);

}  // namespace bench_support
