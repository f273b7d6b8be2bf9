// New Entry clicked right after a Delete, on a person's journal (tests/support/prose_journal.h) of 100,000
// and 1,000,000 entries, timed from the click to the window painted with the new entry: the events left
// over from the deletion are handled first, as they are before a click that comes right after it. The
// file the deletion replaced is still open then, and its close frees the blocks of the whole old journal.
// The baseline is New Entry on the same journal with no deletion before it.
//
// Each run deletes entry 1 and adds an entry, so the journal keeps its size. The journal is written once,
// in a temporary folder removed at the end; 1,000,000 entries take 6 GB, twice that while a deletion
// copies them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "journal_window/form1.h"
#include "store/journal_files.h"

namespace {

struct DiskJournal {
    explicit DiskJournal(int32_t entries) {
        bench_support::writeJournal(path(), entries);
        const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            std::perror("cannot flush the journal");
            std::exit(1);
        }
        ::close(fd);
    }
    std::string path() const { return folder.file(store::kJournalName); }
    testing_support::TempFolder folder;
};

DiskJournal& journalOf(int32_t entries) {
    static std::map<int32_t, std::unique_ptr<DiskJournal>> journals;
    std::unique_ptr<DiskJournal>& journal = journals[entries];
    if (!journal) journal = std::make_unique<DiskJournal>(entries);
    return *journal;
}

void newEntry(benchmark::State& state, bool afterDelete) {
    DiskJournal& journal = journalOf(static_cast<int32_t>(state.range(0)));
    testing_support::AnsweringHost host(journal.folder.path());
    journal_window::Form1 window(host);
    if (!window.Load()) return state.SkipWithError("the journal did not load");
    window.show();
    QApplication::processEvents();
    auto* deleteEntry = window.findChild<QAction*>(QStringLiteral("mnuFileDelete"));
    auto* addEntry = window.findChild<QAction*>(QStringLiteral("mnuFileNew"));
    for (auto _ : state) {
        state.PauseTiming();
        window.goToEntry(1);
        window.ShowEntry();
        if (afterDelete) {
            deleteEntry->trigger();
            QCoreApplication::sendPostedEvents();  // the deletion's paint
        }
        const int32_t before = window.entryCount();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QApplication::processEvents();  // what the deletion left for the event loop
        addEntry->trigger();
        QCoreApplication::sendPostedEvents();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (window.entryCount() != before + 1 || host.ended())
            return state.SkipWithError("no entry was added");
    }
}

void BM_NewEntry(benchmark::State& state) { newEntry(state, false); }
void BM_NewEntryRightAfterDelete(benchmark::State& state) { newEntry(state, true); }

}  // namespace

BENCHMARK(BM_NewEntry)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_NewEntryRightAfterDelete)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
WENDLE_BENCH_RATIO("New Entry right after Delete vs New Entry alone, 1,000,000 entries",
                   "BM_NewEntryRightAfterDelete/1000000", "BM_NewEntry/1000000", 1.5);
WENDLE_BENCH_RATIO("New Entry right after Delete vs New Entry alone, 100,000 entries",
                   "BM_NewEntryRightAfterDelete/100000", "BM_NewEntry/100000", 1.5);
