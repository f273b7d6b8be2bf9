// Go to Date and Statistics on a person's journal (tests/support/prose_journal.h), chosen from the Find
// menu as a person chooses them, up to the window's events done (offscreen: the paint on a screen is timed
// from outside). Go to Date is timed the first time, when its opening builds the day index by a pass over
// the journal, and again once the index is built; Statistics reads every text each time, next to the
// least that costs: one read of the file in blocks of a megabyte, on one thread and in two halves on two.
//
// Links journal_window, Qt Test and benchmark; expects the QApplication of the benchmarks' main.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "journal/journal.h"
#include "journal_window/form1.h"
#include "journal_window/go_to_date.h"
#include "journal_window/statistics_window.h"
#include "store/entry_record.h"

namespace {

// As the window leaves a journal once shown, so that showing the last entry writes back what it read.
const std::string& journalFolder(int64_t entries) {
    return bench_support::sharedJournal(static_cast<int32_t>(entries), bench_support::JournalShape::AsShown);
}

struct OpenWindow {
    testing_support::AnsweringHost host;
    journal_window::Form1 form;
    explicit OpenWindow(const std::string& folder) : host(folder), form(host) {}
    bool load() {
        if (!form.Load()) return false;
        form.show();
        QApplication::processEvents();
        return true;
    }
    void choose(const char* item) {
        form.findChild<QAction*>(QString::fromLatin1(item))->trigger();
        QApplication::processEvents();
    }
    // The window the item opened, closed and gone.
    template <class Window>
    bool close() {
        auto* window = form.findChild<Window*>();
        if (window == nullptr) return false;
        window->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.findChild<Window*>() == nullptr;
    }
};

void BM_GoToDateFirstOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<OpenWindow>(journalFolder(state.range(0)));
        if (!window->load()) return state.SkipWithError("the journal did not load");
        state.ResumeTiming();
        window->choose("mnuFindGoToDate");
        state.PauseTiming();
        if (!window->close<journal_window::GoToDate>()) return state.SkipWithError("Go to Date did not open");
        window.reset();
        state.ResumeTiming();
    }
}

template <class Window>
void reopen(benchmark::State& state, const char* item) {
    OpenWindow window(journalFolder(state.range(0)));
    if (!window.load()) return state.SkipWithError("the journal did not load");
    window.choose(item);
    if (!window.close<Window>()) return state.SkipWithError("the window did not open");
    for (auto _ : state) {
        window.choose(item);
        state.PauseTiming();
        if (!window.close<Window>()) return state.SkipWithError("the window did not open");
        state.ResumeTiming();
    }
}

void BM_GoToDateOpen(benchmark::State& state) { reopen<journal_window::GoToDate>(state, "mnuFindGoToDate"); }
void BM_Statistics(benchmark::State& state) {
    reopen<journal_window::StatisticsWindow>(state, "mnuFindStatistics");
}

// The tally's pass alone, with no window.
void BM_TallyPass(benchmark::State& state) {
    journal::Journal journal;
    if (!journal.lock(journalFolder(state.range(0)))) return state.SkipWithError("the journal is locked");
    journal.open();
    for (auto _ : state) benchmark::DoNotOptimize(journal.tally());
}

void readBaseline(benchmark::State& state, bool twoThreads) {
    bench_support::readJournalBaseline(state, journalFolder(state.range(0)) + "/entries.dat", twoThreads);
}

void BM_ReadOnce(benchmark::State& state) { readBaseline(state, false); }
void BM_ReadOnceTwoThreads(benchmark::State& state) { readBaseline(state, true); }

}  // namespace

BENCHMARK(BM_ReadOnce)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOnceTwoThreads)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GoToDateFirstOpen)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GoToDateOpen)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statistics)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TallyPass)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

WENDLE_BENCH_LIMIT(
    "Go to Date, first open (builds the day index), menu to the window's events done (offscreen), 100,000 "
    "entries",
    "BM_GoToDateFirstOpen/100000", 0.2);
WENDLE_BENCH_LIMIT("Go to Date, opened again, menu to the window's events done (offscreen), 100,000 entries",
                   "BM_GoToDateOpen/100000", 0.2);
WENDLE_BENCH_RATIO(
    "Statistics, menu to the window's events done (offscreen), vs one read on one thread, 100,000 entries",
    "BM_Statistics/100000", "BM_ReadOnce/100000", 1.5);
WENDLE_BENCH_RATIO(
    "Statistics, menu to the window's events done (offscreen), vs one read on two threads, 100,000 entries",
    "BM_Statistics/100000", "BM_ReadOnceTwoThreads/100000", 1.5);
