// Search over a person's journal (tests/support/prose_journal.h), clicked as the user clicks it, up to the
// window's events after the click handled (offscreen: the paint itself is timed from outside, by
// scripts/bench-outside), next to the physical limit of the same work: one read of the file in blocks of a
// megabyte, on one thread and in two halves on two. The word searched for is nowhere, so the search walks
// the whole journal; its letters are common ones, so the quick test before the matcher finds candidates
// all through the text. It is timed also with a leading "?", which the quick test cannot anchor, with a
// pattern of many stars, on journals ten and a hundred times as long, to see that it grows in step with
// the entries, and the search's pass alone on one thread against the read on one.
//
// Links journal_window, Qt Test (for the click) and benchmark; expects the QApplication of the benchmarks'
// main, on the offscreen platform.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "controls/clickable_image.h"
#include "journal/journal.h"
#include "journal_window/form1.h"
#include "matcher/wildcard_match.h"
#include "store/entry_record.h"

namespace {

// No entry holds "rainbow" or a "z", in any letter case, so these find nothing.
const QString kRainbow = QStringLiteral("rainbow");
const QString kAnyRainbow = QStringLiteral("?rainbow");
const QString kStars = QStringLiteral("*A*A*A*A*A*A*A*A*Z");
const QString kOneStar = QStringLiteral("*Z");

// The journal as the window leaves it once shown, so that the entry the search shows first writes back
// what it read and every run finds the same file.
const std::string& journalFolder(int64_t entries) {
    return bench_support::sharedJournal(static_cast<int32_t>(entries), bench_support::JournalShape::AsShown);
}

void runSearch(benchmark::State& state, const QString& typed) {
    testing_support::AnsweringHost host(journalFolder(state.range(0)));
    journal_window::Form1 window(host);
    if (!window.Load()) return state.SkipWithError("the journal did not load");
    window.show();
    QApplication::processEvents();
    auto* search = window.findChild<controls::ClickableImage*>(QStringLiteral("cmdSearch"));
    host.setInputAnswer(typed);
    const QString notFound = QStringLiteral("Text : ") + typed.toUpper() + QStringLiteral(" not found!");
    for (auto _ : state) {
        QTest::mouseClick(search, Qt::LeftButton);
        QApplication::processEvents();  // up to the window painted again
        if (host.lastDialogText() != notFound)
            return state.SkipWithError("the search did not walk the journal");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SearchNotFound(benchmark::State& state) { runSearch(state, kRainbow); }
void BM_SearchAnyNotFound(benchmark::State& state) { runSearch(state, kAnyRainbow); }
void BM_SearchManyStars(benchmark::State& state) { runSearch(state, kStars); }
void BM_SearchOneStar(benchmark::State& state) { runSearch(state, kOneStar); }

// The search's pass alone, on one thread, with no window: what the window's search does on a machine of
// one core.
void BM_SearchPassOneThread(benchmark::State& state) {
    journal::Journal journal;
    if (!journal.lock(journalFolder(state.range(0)))) return state.SkipWithError("the journal is locked");
    journal.open();
    const auto pattern = matcher::compileWildcard("RAINBOW");
    for (auto _ : state) {
        if (journal.findFirst(*pattern, 1) != 0) return state.SkipWithError("found a rainbow");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The baselines: the same file read once from start to end in 1 MiB blocks, on one thread, and in two
// halves at once on two.
void readBaseline(benchmark::State& state, bool twoThreads) {
    const int64_t entries = state.range(0);
    if (bench_support::readJournalBaseline(state, journalFolder(entries) + "/entries.dat", twoThreads))
        state.SetItemsProcessed(state.iterations() * entries);
}

void BM_ReadBlocks(benchmark::State& state) { readBaseline(state, false); }
void BM_ReadBlocksTwoThreads(benchmark::State& state) { readBaseline(state, true); }

}  // namespace

BENCHMARK(BM_ReadBlocks)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBlocksTwoThreads)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SearchNotFound)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SearchAnyNotFound)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPassOneThread)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchManyStars)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchOneStar)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

WENDLE_BENCH_RATIO("search for rainbow, finding nothing, vs one read on two threads, 100,000 entries",
                   "BM_SearchNotFound/100000", "BM_ReadBlocksTwoThreads/100000", 1.3);
WENDLE_BENCH_RATIO("search for rainbow, finding nothing, vs one read on two threads, 1,000,000 entries",
                   "BM_SearchNotFound/1000000", "BM_ReadBlocksTwoThreads/1000000", 1.3);
WENDLE_BENCH_RATIO("search for ?rainbow, finding nothing, vs one read on two threads, 100,000 entries",
                   "BM_SearchAnyNotFound/100000", "BM_ReadBlocksTwoThreads/100000", 1.3);
WENDLE_BENCH_RATIO("search's pass on one thread vs one read on one thread, 100,000 entries",
                   "BM_SearchPassOneThread/100000", "BM_ReadBlocks/100000", 1.5);
WENDLE_BENCH_RATIO("search's pass on one thread vs one read on one thread, 1,000,000 entries",
                   "BM_SearchPassOneThread/1000000", "BM_ReadBlocks/1000000", 1.5);
WENDLE_BENCH_RATIO("search for rainbow, finding nothing, vs one read on two threads, 10,000 entries",
                   "BM_SearchNotFound/10000", "BM_ReadBlocksTwoThreads/10000", 2.0);
WENDLE_BENCH_RATIO("search for rainbow, 1,000,000 entries vs 100,000", "BM_SearchNotFound/1000000",
                   "BM_SearchNotFound/100000", 11.0);
WENDLE_BENCH_RATIO("search for ?rainbow, 100,000 entries vs 10,000", "BM_SearchAnyNotFound/100000",
                   "BM_SearchAnyNotFound/10000", 11.0);
WENDLE_BENCH_RATIO("search *A*A*A*A*A*A*A*A*Z vs *Z, 10,000 entries", "BM_SearchManyStars/10000",
                   "BM_SearchOneStar/10000", 3.0);
WENDLE_BENCH_LIMIT("search for rainbow, click to the window's events done (offscreen), 100,000 entries",
                   "BM_SearchNotFound/100000", 0.15);
