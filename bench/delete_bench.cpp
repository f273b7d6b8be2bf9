// Deleting an entry rewrites the whole journal and makes the result durable. Its physical limit is the
// plainest durable copy of the same bytes: copy_file_range of the file and one fsync. Deleting entry 1 is
// timed against that on the same journal, on a journal ten times as long, and as the user runs it, from
// the menu item to the window showing the entry that took its place.
//
// Each deletion takes entry 1 of the journal the one before left, so no journal has to be put back between
// the runs: the journal shrinks by one record of thousands each time. The journals are written once per
// run with large writes, in a temporary folder removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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
    static std::optional<DiskJournal> small, large;
    std::optional<DiskJournal>& journal = entries <= 10000 ? small : large;
    if (!journal) journal.emplace(entries);
    return *journal;
}

void BM_Delete(benchmark::State& state) {
    DiskJournal& journal = journalOf(static_cast<int32_t>(state.range(0)));
    store::EntryFile file = store::OpenEntryFile(journal.path());
    for (auto _ : state) {
        store::rebuildJournalWithout(file, journal.folder.path(), journal.count, 1);
        --journal.count;
    }
    store::CloseEntryFile(file);
    state.SetBytesProcessed(state.iterations() * int64_t{journal.count} * store::kEntryRecordLength);
}

// The baseline: the same file copied whole in the kernel into a fresh file, then flushed once.
void BM_CopyFileRangeFsync(benchmark::State& state) {
    DiskJournal& journal = journalOf(static_cast<int32_t>(state.range(0)));
    const std::string target = journal.folder.file("copy.dat");
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(target.c_str());
        state.ResumeTiming();
        const int in = ::open(journal.path().c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (in < 0 || out < 0) fail("cannot open the copy");
        struct stat info {};
        if (::fstat(in, &info) != 0) fail("fstat");
        for (off_t left = info.st_size; left > 0;) {
            const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
            if (moved <= 0) fail("copy_file_range");
            left -= moved;
        }
        if (::fsync(out) != 0) fail("fsync");
        ::close(in);
        ::close(out);
    }
    ::unlink(target.c_str());
}

// The whole user action: Delete Entry on the first entry of 100,000, the confirmation answered Yes at
// once, up to the window showing the new entry 1.
void BM_DeleteAsTheUserDoes(benchmark::State& state) {
    testing_support::TempFolder folder;
    bench_support::writeJournal(folder.file(store::kJournalName), static_cast<int32_t>(state.range(0)));
    testing_support::AnsweringHost host(folder.path());
    journal_window::Form1 window(host);
    if (!window.Load()) return state.SkipWithError("the journal did not load");
    window.show();
    window.goToEntry(1);
    window.ShowEntry();
    QApplication::processEvents();
    auto* deleteEntry = window.findChild<QAction*>(QStringLiteral("mnuFileDelete"));
    for (auto _ : state) {
        const int32_t before = window.entryCount();
        deleteEntry->trigger();
        if (window.entryCount() != before - 1 || host.ended())
            return state.SkipWithError("nothing was deleted");
        state.PauseTiming();
        QApplication::processEvents();  // the window is painted before the next click, as for a user
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_CopyFileRangeFsync)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Delete)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DeleteAsTheUserDoes)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
WENDLE_BENCH_RATIO("delete entry 1 vs copy_file_range + fsync, 10,000 entries", "BM_Delete/10000",
                   "BM_CopyFileRangeFsync/10000", 1.2);
WENDLE_BENCH_RATIO("delete entry 1, 100,000 entries vs 10,000", "BM_Delete/100000", "BM_Delete/10000", 11.0);
