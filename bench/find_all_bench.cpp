// Find All over a person's journal of 100,000 entries for a word that one entry in 150 holds, as the user
// asks for it (the text in the window's field, Enter), up to the window's events done (offscreen): the
// first rows shown, and every row shown with the count, next to the search that finds nothing, which
// reads the same journal once to its end.
//
// Links journal_window, Qt Test and benchmark; expects the QApplication of the benchmarks' main.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "bench/bench_support.h"
#include "bench/find_all_support.h"
#include "controls/clickable_image.h"
#include "journal_window/find_all_window.h"
#include "journal_window/form1.h"

namespace {

struct Opened {
    testing_support::AnsweringHost host;
    journal_window::Form1 window{host};
    journal_window::FindAllWindow* findAll = nullptr;
    QLineEdit* field = nullptr;

    explicit Opened(int64_t entries) : host(bench_support::plantedJournal(static_cast<int32_t>(entries))) {}

    bool open(const QString& word = QString::fromLatin1(bench_support::kPlantedWord)) {
        if (!window.Load()) return false;
        window.show();
        QApplication::processEvents();
        window.findChild<QAction*>(QStringLiteral("mnuFindFindAll"))->trigger();
        findAll = window.findChild<journal_window::FindAllWindow*>(QStringLiteral("FindAll"));
        if (findAll == nullptr) return false;
        field = findAll->findChild<QLineEdit*>(QStringLiteral("findWhat"));
        field->setText(word);
        QApplication::processEvents();
        return true;
    }

    void pressEnter() const { QTest::keyClick(field, Qt::Key_Return); }
};

int32_t expectedRows(int64_t entries) {
    return static_cast<int32_t>((entries + bench_support::kPlantedEvery - 1) / bench_support::kPlantedEvery);
}

void BM_FindAllFirstRows(benchmark::State& state) {
    Opened opened(state.range(0));
    if (!opened.open()) return state.SkipWithError("the windows did not open");
    for (auto _ : state) {
        opened.pressEnter();
        while (opened.findAll->rowCount() == 0 && opened.findAll->searching()) QApplication::processEvents();
        QApplication::processEvents();  // up to the rows painted
        if (opened.findAll->rowCount() == 0) return state.SkipWithError("no rows");
    }
}

void BM_FindAllEveryRow(benchmark::State& state) {
    Opened opened(state.range(0));
    if (!opened.open()) return state.SkipWithError("the windows did not open");
    for (auto _ : state) {
        opened.pressEnter();
        while (opened.findAll->searching()) QApplication::processEvents();
        QApplication::processEvents();
        if (opened.findAll->rowCount() != expectedRows(state.range(0)))
            return state.SkipWithError("not every entry found");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same pass for the word the search below looks for, which no entry holds: what the slices cost
// beside the search's one pass, with the same work in each record.
void BM_FindAllFindingNothing(benchmark::State& state) {
    Opened opened(state.range(0));
    if (!opened.open(QStringLiteral("rainbow"))) return state.SkipWithError("the windows did not open");
    for (auto _ : state) {
        opened.pressEnter();
        while (opened.findAll->searching()) QApplication::processEvents();
        QApplication::processEvents();
        if (opened.findAll->rowCount() != 0) return state.SkipWithError("found a rainbow");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The baseline: the search clicked, finding nothing, on the same journal.
void BM_SearchFindingNothing(benchmark::State& state) {
    Opened opened(state.range(0));
    if (!opened.window.Load()) return state.SkipWithError("the journal did not load");
    opened.window.show();
    QApplication::processEvents();
    auto* search = opened.window.findChild<controls::ClickableImage*>(QStringLiteral("cmdSearch"));
    opened.host.setInputAnswer(QStringLiteral("rainbow"));
    for (auto _ : state) {
        QTest::mouseClick(search, Qt::LeftButton);
        QApplication::processEvents();
        if (opened.host.lastDialogText() != QStringLiteral("Text : RAINBOW not found!"))
            return state.SkipWithError("the search did not walk the journal");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_FindAllFirstRows)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAllEveryRow)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAllFindingNothing)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchFindingNothing)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

WENDLE_BENCH_LIMIT(
    "Find All for a word in 1 entry in 150, Enter to the first rows (offscreen), 100,000 entries",
    "BM_FindAllFirstRows/100000", 0.1);
WENDLE_BENCH_RATIO("Find All for rainbow, finding nothing, vs the search finding nothing, 100,000 entries",
                   "BM_FindAllFindingNothing/100000", "BM_SearchFindingNothing/100000", 1.5);
WENDLE_BENCH_RATIO(
    "Find All for a word in 1 entry in 150, every row, vs the search finding nothing, 100,000 entries",
    "BM_FindAllEveryRow/100000", "BM_SearchFindingNothing/100000", 1.5);
