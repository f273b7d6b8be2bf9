// The password gate at start-up on a 1 GiB password.dat with a wrong answer, the whole user action
// (presence test, open, count, the question, every record compared, the message, the close), against
// the plainest way to go through the same bytes: one sequential read of the file in 1 MiB read() calls.
// The file is written once into the bench's own temporary folder, flushed, and removed at the end; both
// benchmarks then find it in the page cache alike.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "password/password_file.h"
#include "password/password_gate.h"

namespace {

using testing_support::AnsweringHost;

constexpr int64_t kFileBytes = int64_t{1} << 30;
constexpr size_t kRecordsPerBlock = password::kPasswordBlockRecords;
constexpr size_t kBlockBytes = kRecordsPerBlock * password::kPasswordRecordLength;

// Passwords as people choose them: a common word, in one of three letter cases, with a number of up to
// three digits behind it, now and then with blanks in front. Many begin with an "s", as the wrong answer
// does, and many have its length, so the comparison often has to look past the first letter.
const char* const kWords[] = {"summer",   "sunshine", "secret",  "silver",  "shadow",  "sparrow", "starwars",
                              "tiger",    "thunder",  "monkey",  "master",  "dragon",  "letmein", "football",
                              "baseball", "princess", "welcome", "charlie", "freedom", "coffee"};
// No record ends in 999, so this is never equal to one.
const QString kWrongAnswer = QStringLiteral("Summer999");

std::string passwordBlock(uint32_t seed) {
    std::mt19937 random(seed);
    std::string block;
    block.reserve(kBlockBytes);
    for (size_t n = 0; n < kRecordsPerBlock; ++n) {
        std::string text = kWords[random() % std::size(kWords)];
        switch (random() % 3) {
            case 0: break;
            case 1: text[0] = static_cast<char>(text[0] - 'a' + 'A'); break;
            default:
                for (char& c : text) c = static_cast<char>(c - 'a' + 'A');
        }
        text += std::to_string(random() % 999);
        if (random() % 8 == 0) text.insert(0, "  ");
        text.resize(password::kPasswordRecordLength, ' ');
        block += text;
    }
    return block;
}

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

// A folder holding a password.dat of exactly 1 GiB, made of a few different blocks of records written
// over and over (the file ends inside its last record, as a file of that length must). Flushed, so no
// write-back of it falls into the time measured.
const std::string& hugePasswordFolder() {
    static const testing_support::TempFolder folder;
    static const bool written = [] {
        const std::string blocks[] = {passwordBlock(1), passwordBlock(2), passwordBlock(3), passwordBlock(4)};
        const std::string path = folder.file(store::kPasswordName);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        check(fd >= 0, "open");
        int64_t done = 0;
        for (size_t i = 0; done < kFileBytes; ++i) {
            const std::string& block = blocks[i % std::size(blocks)];
            const size_t size = static_cast<size_t>(std::min<int64_t>(block.size(), kFileBytes - done));
            check(::write(fd, block.data(), size) == static_cast<ssize_t>(size), "write");
            done += static_cast<int64_t>(size);
        }
        check(::fsync(fd) == 0, "fsync");
        check(::close(fd) == 0, "close");
        return true;
    }();
    (void)written;
    return folder.path();
}

void BM_PasswordGateWrongAnswer(benchmark::State& state) {
    AnsweringHost host(hugePasswordFolder());
    host.setInputAnswer(kWrongAnswer);
    for (auto _ : state) {
        password::PasswordState passwordState;
        if (password::PasswordGate(host, nullptr, passwordState))
            state.SkipWithError("the wrong answer passed");
    }
    if (host.lastDialogText() != QStringLiteral("Password INCORRECT!")) state.SkipWithError("no refusal");
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_PasswordGateWrongAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SequentialRead(benchmark::State& state) {
    const std::string path = hugePasswordFolder() + "/" + store::kPasswordName;
    constexpr size_t kChunk = size_t{1} << 20;
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        check(fd >= 0, "open");
        int64_t total = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.get(), kChunk);
            check(got >= 0, "read");
            if (got == 0) break;
            total += got;
            benchmark::DoNotOptimize(buffer.get());
            benchmark::ClobberMemory();
        }
        ::close(fd);
        if (total != kFileBytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

WENDLE_BENCH_RATIO("password gate, 1 GiB password.dat, wrong answer vs one sequential read",
                   "BM_PasswordGateWrongAnswer", "BM_SequentialRead", 2.0);
