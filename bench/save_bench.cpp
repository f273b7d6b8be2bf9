// Save of a changed entry of 6000 characters of prose, against the least a save that survives a power cut
// can cost: the record written and flushed in a second file, then in the journal and flushed (the redo
// record's flush and the record's). One pwrite and one fdatasync is run too, to show what a flush costs. In a
// second run each step of the save is timed on its own through the store's call table and shown in the
// counters: the redo record written and flushed, the record written in place and flushed, the redo record
// marked spent; the rest is reading the window and the record it replaces. The journal lies in the system's
// temporary folder, so the flushes go to whatever disk holds it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "controls/clickable_image.h"
#include "controls/text_box.h"
#include "journal_window/form1.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/sys_calls.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kEntries = 1000;

// What one save spends in each step, summed over the iterations, in seconds.
struct Steps {
    double redo = 0;     // the redo record written and flushed
    double inPlace = 0;  // the record written into the journal and flushed
    double retire = 0;   // the redo record marked spent
} gSteps;

std::string nameOfFd(int fd) {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).filename().string();
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

ssize_t timedPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    const auto start = Clock::now();
    const ssize_t put = store::realSysCalls().pwrite(fd, buffer, count, offset);
    const double took = since(start);
    if (nameOfFd(fd) == "entries.dat") {
        gSteps.inPlace += took;
    } else if (count < 64) {  // the few bytes that mark the redo record spent
        gSteps.retire += took;
    } else {
        gSteps.redo += took;
    }
    return put;
}

int timedFdatasync(int fd) {
    const auto start = Clock::now();
    const int result = store::realSysCalls().fdatasync(fd);
    (nameOfFd(fd) == "entries.dat" ? gSteps.inPlace : gSteps.redo) += since(start);
    return result;
}

// Two texts of 6000 characters of varied prose that differ all through, so that every save changes the
// whole record.
QString prose(int32_t n) { return QString::fromLatin1(testing_support::proseText(n, 6000)); }

// `steps`: each step timed on its own, through wrappers of the call table that look up the file of every
// descriptor; those lookups cost system calls of their own, so the ratio takes the run without them.
void save(benchmark::State& state, bool steps) {
    testing_support::TempFolder folder;
    bench_support::writeJournal(folder.file("entries.dat"), kEntries);
    testing_support::AnsweringHost host(folder.path());
    journal_window::Form1 form(host);
    if (!form.Load()) state.SkipWithError("the journal window did not load");
    form.show();
    QCoreApplication::processEvents();
    // Save runs as a click on its image runs it; the text is put into the box as typing would leave it.
    auto* text = form.findChild<controls::TextBox*>(QStringLiteral("Text3"));
    auto* save = form.findChild<controls::ClickableImage*>(QStringLiteral("cmdSave"));
    if (text == nullptr || save == nullptr) {
        state.SkipWithError("the journal window has no Text3 or cmdSave");
        return;
    }
    const QString texts[2] = {prose(1), prose(2)};
    text->setPlainText(texts[0]);
    save->click();  // the first save of a run also creates the redo file; it is not the one measured

    gSteps = {};
    store::SysCalls& calls = store::sysCalls();
    const store::SysCalls saved = calls;
    if (steps) {
        calls.pwrite = timedPwrite;
        calls.fdatasync = timedFdatasync;
    }
    int64_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text->setPlainText(texts[++i % 2]);
        state.ResumeTiming();
        save->click();
    }
    calls = saved;
    if (host.ended() || host.dialogs().size() != static_cast<size_t>(state.iterations()) + 1)
        state.SkipWithError("a save failed");
    if (!steps) return;
    const double n = static_cast<double>(state.iterations());
    state.counters["redo_write_flush_us"] = gSteps.redo / n * 1e6;
    state.counters["in_place_write_flush_us"] = gSteps.inPlace / n * 1e6;
    state.counters["retire_us"] = gSteps.retire / n * 1e6;
}

void BM_Save(benchmark::State& state) { save(state, false); }
void BM_SaveSteps(benchmark::State& state) { save(state, true); }
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one pwrite of a whole record into the same kind of journal, then one fdatasync.
void BM_BarePwriteFdatasync(benchmark::State& state) {
    testing_support::TempFolder folder;
    const std::string path = folder.file("entries.dat");
    bench_support::writeJournal(path, kEntries);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    std::string records[2];
    for (int k = 0; k < 2; ++k) {
        records[k].resize(store::kEntryRecordLength);
        if (::pread(fd, records[k].data(), records[k].size(), k * store::kEntryRecordLength) !=
            store::kEntryRecordLength) {
            throw std::runtime_error("cannot read " + path);
        }
    }
    const off_t last = off_t{kEntries - 1} * store::kEntryRecordLength;
    int64_t i = 0;
    for (auto _ : state) {
        const std::string& record = records[++i % 2];
        if (::pwrite(fd, record.data(), record.size(), last) != store::kEntryRecordLength ||
            ::fdatasync(fd) != 0) {
            state.SkipWithError("the write failed");
        }
    }
    ::close(fd);
}
BENCHMARK(BM_BarePwriteFdatasync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least a save that survives a power cut at any instant can cost: the record written and flushed in a
// second file, then in the journal and flushed, each flush waiting for the one before. On a disk whose
// flush takes a tenth of a millisecond that alone is twice the bare write; the ratio below shows what the
// save adds to it.
void BM_TwoFilesWrittenAndFlushedInTurn(benchmark::State& state) {
    testing_support::TempFolder folder;
    const std::string path = folder.file("entries.dat");
    bench_support::writeJournal(path, kEntries);
    const std::string second = folder.file("second.dat");
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    const int secondFd = ::open(second.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || secondFd < 0) throw std::runtime_error("cannot open " + path);
    std::string record(store::kEntryRecordLength, ' ');
    const off_t last = off_t{kEntries - 1} * store::kEntryRecordLength;
    int64_t i = 0;
    for (auto _ : state) {
        record[0] = static_cast<char>('a' + ++i % 2);
        if (::pwrite(secondFd, record.data(), record.size(), 0) != store::kEntryRecordLength ||
            ::fdatasync(secondFd) != 0 ||
            ::pwrite(fd, record.data(), record.size(), last) != store::kEntryRecordLength ||
            ::fdatasync(fd) != 0) {
            state.SkipWithError("the write failed");
        }
    }
    ::close(fd);
    ::close(secondFd);
}
BENCHMARK(BM_TwoFilesWrittenAndFlushedInTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

// Save is held to the two flushes it must make; the bare write and flush is run to show what one costs.
WENDLE_BENCH_RATIO("Save of a changed entry vs two files written and flushed in turn", "BM_Save",
                   "BM_TwoFilesWrittenAndFlushedInTurn", 1.2);

}  // namespace
