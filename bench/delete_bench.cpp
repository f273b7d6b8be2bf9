// Deleting an entry rewrites the whole journal and makes the result durable. Its physical limit is the
// plainest durable copy of the same bytes: the file after its first record copied into a fresh file by a
// loop of 1 MiB pread and write, and one fsync; and the same copy with the disk writing while it goes on.
// Deleting entry 1 is timed against that on a person's journal (tests/support/prose_journal.h) of 10,000 and
// 100,000 entries, and as the user runs it, from the menu item to the window painted with the entry that took
// its place.
//
// Each deletion takes entry 1 of the journal the one before left, so no journal has to be put back between
// the runs: the journal shrinks by one record of thousands each time. The replaced file is closed after
// the clock stops, as the window closes it after its paint. The journals are written once per run, in a
// temporary folder removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "journal_window/form1.h"
#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/journal_rebuild.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

// A journal of `entries` records in a folder of its own, on the disk, as the copy a deletion starts from.
struct DiskJournal {
    // Written and flushed: a person's journal lies on the disk, not in pages the kernel has yet to write.
    explicit DiskJournal(int32_t entries) : count(entries) {
        bench_support::writeJournal(path(), entries);
        const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) fail("cannot flush the journal");
        ::close(fd);
    }
    std::string path() const { return folder.file(store::kJournalName); }

    testing_support::TempFolder folder;
    int32_t count;
};

DiskJournal& journalOf(int32_t entries) {
    static std::map<int32_t, std::unique_ptr<DiskJournal>> journals;
    std::unique_ptr<DiskJournal>& journal = journals[entries];
    if (!journal) journal = std::make_unique<DiskJournal>(entries);
    return *journal;
}

void BM_Delete(benchmark::State& state) {
    DiskJournal& journal = journalOf(static_cast<int32_t>(state.range(0)));
    store::EntryFile file = store::OpenEntryFile(journal.path());
    for (auto _ : state) {
        store::RetiredJournal replaced =
            store::rebuildJournalWithout(file, journal.folder.path(), journal.count, 1);
        --journal.count;
        state.PauseTiming();
        replaced.close();
        state.ResumeTiming();
    }
    store::CloseEntryFile(file);
    state.SetBytesProcessed(state.iterations() * int64_t{journal.count} * store::kEntryRecordLength);
}

// The baseline: the same file from its second record on, copied into a fresh file through a buffer of a
// megabyte, then flushed once. The copy is removed outside the clock. With `writeback`, the kernel is
// asked to start writing every 8 MiB as they are written (sync_file_range), so that the disk writes while
// the copy goes on: the tighter limit, which a deletion can reach by doing the same.
void blockCopyFsync(benchmark::State& state, bool writeback) {
    DiskJournal& journal = journalOf(static_cast<int32_t>(state.range(0)));
    const std::string target = journal.folder.file("copy.dat");
    std::vector<char> block(size_t{1} << 20);
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(target.c_str());
        state.ResumeTiming();
        const int in = ::open(journal.path().c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (in < 0 || out < 0) fail("cannot open the copy");
        off_t written = 0, started = 0;
        for (off_t offset = store::kEntryRecordLength;;) {
            const ssize_t got = ::pread(in, block.data(), block.size(), offset);
            if (got < 0) fail("pread");
            if (got == 0) break;
            offset += got;
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(out, block.data() + done, static_cast<size_t>(got - done));
                if (put <= 0) fail("write");
                done += put;
            }
            written += got;
            if (writeback && written - started >= (off_t{8} << 20)) {
                ::sync_file_range(out, started, written - started, SYNC_FILE_RANGE_WRITE);
                started = written;
            }
        }
        if (::fsync(out) != 0) fail("fsync");
        ::close(in);
        ::close(out);
    }
    ::unlink(target.c_str());
}

void BM_BlockCopyFsync(benchmark::State& state) { blockCopyFsync(state, false); }
void BM_BlockCopyWritebackFsync(benchmark::State& state) { blockCopyFsync(state, true); }

// The whole user action: Delete Entry on the first entry, the confirmation answered Yes at once, up to the
// window painted with the new entry 1 (the events the deletion posted, which paint the window, handled).
// The replaced file is closed after that, outside the clock, as the person sees the new entry first.
void BM_DeleteAsTheUserDoes(benchmark::State& state) {
    DiskJournal& journal = journalOf(static_cast<int32_t>(state.range(0)));
    testing_support::AnsweringHost host(journal.folder.path());
    journal_window::Form1 window(host);
    if (!window.Load()) return state.SkipWithError("the journal did not load");
    window.show();
    window.goToEntry(1);
    window.ShowEntry();
    QApplication::processEvents();
    auto* deleteEntry = window.findChild<QAction*>(QStringLiteral("mnuFileDelete"));
    double command = 0, paint = 0;  // seconds: the command itself, and the events it posted
    for (auto _ : state) {
        const int32_t before = window.entryCount();
        const auto start = std::chrono::steady_clock::now();
        deleteEntry->trigger();
        const auto done = std::chrono::steady_clock::now();
        QCoreApplication::sendPostedEvents();
        paint += std::chrono::duration<double>(std::chrono::steady_clock::now() - done).count();
        command += std::chrono::duration<double>(done - start).count();
        if (window.entryCount() != before - 1 || host.ended())
            return state.SkipWithError("nothing was deleted");
        journal.count = window.entryCount();
        state.PauseTiming();
        QApplication::processEvents();  // the replaced file is closed
        state.ResumeTiming();
    }
    state.counters["command_ms"] = command / static_cast<double>(state.iterations()) * 1e3;
    state.counters["paint_ms"] = paint / static_cast<double>(state.iterations()) * 1e3;
}

}  // namespace

BENCHMARK(BM_BlockCopyFsync)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_BlockCopyWritebackFsync)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Delete)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DeleteAsTheUserDoes)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// The limit is the copy that writes back as it goes, as the deletion does: without it the disk starts
// writing only at the flush, and that copy is slower than the deletion itself. The plain copy is run to
// show the difference.
WENDLE_BENCH_RATIO("delete entry 1 vs the same copy writing back as it goes + fsync, 100,000 entries",
                   "BM_Delete/100000", "BM_BlockCopyWritebackFsync/100000", 1.2);
WENDLE_BENCH_RATIO("delete entry 1 vs the same copy writing back as it goes + fsync, 10,000 entries",
                   "BM_Delete/10000", "BM_BlockCopyWritebackFsync/10000", 1.2);
WENDLE_BENCH_RATIO("delete entry 1, 100,000 entries vs 10,000", "BM_Delete/100000", "BM_Delete/10000", 11.0);
WENDLE_BENCH_RATIO("delete entry 1 as the user does, 100,000 entries vs 10,000",
                   "BM_DeleteAsTheUserDoes/100000", "BM_DeleteAsTheUserDoes/10000", 11.0);
WENDLE_BENCH_LIMIT(
    "delete entry 1 as the user does, menu item to the window's events done (offscreen), 100,000 entries",
    "BM_DeleteAsTheUserDoes/100000", 0.4);
