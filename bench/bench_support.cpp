#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFont>

#include "store/entry_record.h"

namespace bench_support {

void useWindowFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}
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

namespace {

// Records `first` to `last` of the file read in turn in 1 MiB blocks, and nothing done with them.
int64_t readRecords(int fd, int64_t first, int64_t last) {
    std::vector<char> block(size_t{1} << 20);
    const int64_t end = last * store::kEntryRecordLength;
    int64_t at = (first - 1) * store::kEntryRecordLength, total = 0;
    for (ssize_t got;
         at < end && (got = ::pread(fd, block.data(), std::min<int64_t>(block.size(), end - at), at)) > 0;
         at += got)
        total += got;
    benchmark::DoNotOptimize(block.data());
    return total;
}

}  // namespace

bool readJournalBaseline(benchmark::State& state, const std::string& path, bool twoThreads) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("cannot open the journal");
        return false;
    }
    const int64_t entries = state.range(0), half = entries / 2;
    int64_t total = 0;
    for (auto _ : state) {
        if (!twoThreads) {
            total = readRecords(fd, 1, entries);
            continue;
        }
        int64_t later = 0;
        std::thread laterHalf([&] { later = readRecords(fd, half + 1, entries); });
        total = readRecords(fd, 1, half);
        laterHalf.join();
        total += later;
    }
    ::close(fd);
    if (total != entries * store::kEntryRecordLength) state.SkipWithError("short read");
    return true;
}

}  // namespace bench_support
