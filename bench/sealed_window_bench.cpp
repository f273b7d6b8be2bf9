// The journal window on a sealed journal beside the same window on the plain one, in the same run, each
// from the click to the window's events done (offscreen; the paint on a screen is timed only from outside),
// on a person's journal (tests/support/prose_journal.h) sealed as `--encrypt` seals it:
//   - the start: the window loaded (the gate's password and Argon2id, 3 passes over 128 MiB, included),
//     shown and its first events done, 100,000 entries;
//   - Next and Previous, 10,000 entries, each run going on from where the one before stopped;
//   - Save of a changed entry of 6000 characters, 1,000 entries;
//   - the search for a word found nowhere, 100,000 entries;
//   - the first Life-Graph, on a fresh copy of 100,000 entries as a person keeps them.
//
// Links journal_window, Qt Test and benchmark; expects the QApplication of the benchmarks' main.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <cstdint>
#include <optional>
#include <string>

#include "bench/bench_support.h"
#include "bench/sealed_support.h"
#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "controls/text_box.h"
#include "graph/form2.h"
#include "journal_window/form1.h"

namespace {

using bench_support::JournalShape;

std::string folderOf(bool sealed, int32_t entries, JournalShape shape) {
    return sealed ? bench_support::sealedJournal(entries, shape)
                  : bench_support::sharedJournal(entries, shape);
}

// The journal window over a folder, loaded, shown and its first events done; the gate's password given
// for a sealed journal.
struct Window {
    explicit Window(const std::string& folder) : host(folder) {
        host.setInputAnswer(QString::fromUtf8(bench_support::kSealedPassword));
        form.emplace(host);
        loaded = form->Load();
        form->show();
        QApplication::processEvents();
    }
    template <class T>
    T* find(const char* name) {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    testing_support::AnsweringHost host;
    std::optional<journal_window::Form1> form;
    bool loaded = false;
};

void start(benchmark::State& state, bool sealed) {
    const std::string folder = folderOf(sealed, 100000, JournalShape::AsShown);
    for (auto _ : state) {
        Window window(folder);
        if (!window.loaded) return state.SkipWithError("the journal window did not load");
        state.PauseTiming();
        window.form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
void BM_StartPlain(benchmark::State& state) { start(state, false); }
void BM_StartSealed(benchmark::State& state) { start(state, true); }

void step(benchmark::State& state, bool sealed, bool next) {
    static int32_t at[2][2] = {{1, 10000}, {1, 10000}};
    int32_t& from = at[sealed][next ? 0 : 1];
    Window window(folderOf(sealed, 10000, JournalShape::AsShown));
    auto* button = window.find<controls::Command3D>(next ? "cmdNext" : "cmdPrevious");
    if (!window.loaded || button == nullptr) return state.SkipWithError("the journal window did not load");
    window.form->goToEntry(from);
    window.form->showCurrentEntry();
    for (auto _ : state) {
        const int32_t shown = window.form->currentEntry();
        if (shown == (next ? window.form->entryCount() : 1)) {
            state.PauseTiming();
            window.form->goToEntry(next ? 1 : window.form->entryCount());
            window.form->showCurrentEntry();
            state.ResumeTiming();
        }
        button->click();
        QApplication::processEvents();
    }
    from = window.form->currentEntry();
    if (window.host.ended() || !window.host.dialogs().empty() != sealed)
        state.SkipWithError("a step ended the program or opened a dialog");
}
void BM_NextPlain(benchmark::State& state) { step(state, false, true); }
void BM_NextSealed(benchmark::State& state) { step(state, true, true); }
void BM_PreviousPlain(benchmark::State& state) { step(state, false, false); }
void BM_PreviousSealed(benchmark::State& state) { step(state, true, false); }

void save(benchmark::State& state, bool sealed) {
    testing_support::TempFolder folder;
    if (sealed) {
        bench_support::makeSealedJournal(folder.path(), 1000, JournalShape::AsShown);
    } else {
        bench_support::writeJournal(folder.file("entries.dat"), 1000, JournalShape::AsShown);
    }
    Window window(folder.path());
    auto* text = window.find<controls::TextBox>("Text3");
    auto* save = window.find<controls::ClickableImage>("cmdSave");
    if (!window.loaded || text == nullptr || save == nullptr)
        return state.SkipWithError("the journal window did not load");
    const QString texts[2] = {QString::fromLatin1(testing_support::proseText(1, 6000)),
                              QString::fromLatin1(testing_support::proseText(2, 6000))};
    text->setPlainText(texts[0]);
    save->click();  // the first save of a run also makes the redo file
    int64_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text->setPlainText(texts[++i % 2]);
        state.ResumeTiming();
        save->click();
        QApplication::processEvents();
    }
    if (window.host.ended()) state.SkipWithError("a save failed");
}
void BM_SavePlain(benchmark::State& state) { save(state, false); }
void BM_SaveSealed(benchmark::State& state) { save(state, true); }

void search(benchmark::State& state, bool sealed) {
    Window window(folderOf(sealed, 100000, JournalShape::AsShown));
    auto* search = window.find<controls::ClickableImage>("cmdSearch");
    if (!window.loaded || search == nullptr) return state.SkipWithError("the journal window did not load");
    window.host.setInputAnswer(QStringLiteral("rainbow"));
    for (auto _ : state) {
        QTest::mouseClick(search, Qt::LeftButton);
        QApplication::processEvents();
        if (window.host.lastDialogText() != QLatin1String("Text : RAINBOW not found!"))
            return state.SkipWithError("the search did not walk the journal");
    }
}
void BM_SearchPlain(benchmark::State& state) { search(state, false); }
void BM_SearchSealed(benchmark::State& state) { search(state, true); }

graph::Form2* shownGraphWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* form2 = qobject_cast<graph::Form2*>(top); form2 && form2->isVisible()) return form2;
    }
    return nullptr;
}

// A fresh copy of the journal as a person keeps it, a window opened on it, one click: all but the click
// outside the clock.
void firstLifeGraph(benchmark::State& state, bool sealed) {
    const std::string name = sealed ? "entries.sealed" : "entries.dat";
    const std::string pristine = folderOf(sealed, 100000, JournalShape::AsKept) + "/" + name;
    testing_support::TempFolder work;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Window> window;
        bench_support::freshCopy(pristine, work.file(name));
        window.emplace(work.path());
        auto* lifeGraph = window->find<controls::Command3D>("cmdLifeGraph");
        if (!window->loaded || lifeGraph == nullptr)
            return state.SkipWithError("the journal window did not load");
        state.ResumeTiming();
        lifeGraph->click();
        QApplication::processEvents();
        state.PauseTiming();
        graph::Form2* shown = shownGraphWindow();
        if (shown == nullptr) return state.SkipWithError("no graph window");
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
void BM_FirstLifeGraphPlain(benchmark::State& state) { firstLifeGraph(state, false); }
void BM_FirstLifeGraphSealed(benchmark::State& state) { firstLifeGraph(state, true); }

}  // namespace

BENCHMARK(BM_StartPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NextSealed)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PreviousPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PreviousSealed)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SavePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchSealed)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each copies a journal of 0.6 or 2.5 GB outside the clock: a few runs of one.
BENCHMARK(BM_FirstLifeGraphPlain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_FirstLifeGraphSealed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

WENDLE_BENCH_LIMIT(
    "sealed window: start on 100,000 entries, the gate's Argon2id (3 passes, 128 MiB) included",
    "BM_StartSealed", 0.5);
WENDLE_BENCH_RATIO("sealed window: Next vs plain, 10,000 entries", "BM_NextSealed", "BM_NextPlain", 1.2);
WENDLE_BENCH_RATIO("sealed window: Previous vs plain, 10,000 entries", "BM_PreviousSealed",
                   "BM_PreviousPlain", 1.2);
WENDLE_BENCH_RATIO("sealed window: Save vs plain, 1,000 entries", "BM_SaveSealed", "BM_SavePlain", 1.2);
WENDLE_BENCH_RATIO("sealed window: search for rainbow, nowhere, vs plain, 100,000 entries", "BM_SearchSealed",
                   "BM_SearchPlain", 2.0);
WENDLE_BENCH_RATIO("sealed window: first Life-Graph vs plain, 100,000 entries", "BM_FirstLifeGraphSealed",
                   "BM_FirstLifeGraphPlain", 1.5);
