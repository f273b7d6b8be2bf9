#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace bench_support {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

}  // namespace

void writeJournal(const std::string& path, int32_t entries, JournalShape shape) {
    testing_support::writeProseJournal(path, entries, shape);
}

const std::string& sharedJournal(int32_t entries, JournalShape shape) {
    static std::map<std::pair<int32_t, JournalShape>, std::unique_ptr<testing_support::TempFolder>> folders;
    std::unique_ptr<testing_support::TempFolder>& folder = folders[{entries, shape}];
    if (!folder) {
        folder = std::make_unique<testing_support::TempFolder>();
        writeJournal(folder->file("entries.dat"), entries, shape);
    }
    return folder->path();
}

void freshCopy(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) fail("cannot copy " + from);
    std::vector<char> block(size_t{1} << 20);
    for (;;) {
        const ssize_t got = ::read(in, block.data(), block.size());
        if (got < 0) fail("cannot read " + from);
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, block.data() + done, static_cast<size_t>(got - done));
            if (put <= 0) fail("cannot write " + to);
            done += put;
        }
    }
    if (::fsync(out) != 0 || ::close(out) != 0) fail("cannot write " + to);
    ::close(in);
}

bool declareRatio(const std::string& title, const std::string& ours, const std::string& baseline,
                  double target) {
    // Numbered, so that scripts/bench prints the ratios in the order the file declares them.
    static int declared = 0;
    char key[32];
    std::snprintf(key, sizeof key, "ratio.%03d", ++declared);
    benchmark::AddCustomContext(key, title + "|" + ours + "|" + baseline + "|" + std::to_string(target));
    return true;
}

bool declareLimit(const std::string& title, const std::string& ours, double seconds) {
    static int declared = 0;
    char key[32];
    std::snprintf(key, sizeof key, "limit.%03d", ++declared);
    benchmark::AddCustomContext(key, title + "|" + ours + "|" + std::to_string(seconds));
    return true;
}

bool declareStated(const std::string& title, const std::string& ours, const std::string& counter) {
    static int declared = 0;
    char key[32];
    std::snprintf(key, sizeof key, "stated.%03d", ++declared);
    benchmark::AddCustomContext(key, title + "|" + ours + "|" + counter);
    return true;
}

}  // namespace bench_support
