// Next across a journal of 10,000 entries of 300 to 6,000 characters, one step at a time, against ShowEntry
// alone at the same entries. A step of Next is StoreEntry of the entry shown, then ShowEntry of the following
// one, so the ratio weighs what the store in front of the show costs. The program's main makes the
// QApplication (on the offscreen platform); this file only assumes that it exists.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdint>
#include <string>

#include "bench/bench_support.h"
#include "controls/command3d.h"
#include "journal_window/form1.h"

namespace {

constexpr int32_t kEntries = 10000;

// A person's journal (tests/support/prose_journal.h) as the window leaves it once it has shown every
// entry: showing and storing an entry writes back the bytes it read, so every benchmark finds the journal
// as it was written, and a step costs what it costs on a journal the person has been through before.
const std::string& journalFolder() {
    return bench_support::sharedJournal(kEntries, bench_support::JournalShape::AsShown);
}

// The journal window, loaded and shown once with its first events handled, as the title window opens
// it. It lives only inside one benchmark function: it must not outlive the QApplication.
struct OpenWindow {
    // A walk that reaches a dialog has gone wrong.
    testing_support::AnsweringHost host{journalFolder()};
    journal_window::Form1 form{host};
    controls::Command3D* next = nullptr;

    explicit OpenWindow(benchmark::State& state) {
        if (!form.Load()) state.SkipWithError("the journal window did not load");
        form.show();
        QCoreApplication::processEvents();
        // Next runs as a click on the button runs it, without the pointer events in front of it.
        next = form.findChild<controls::Command3D*>(QStringLiteral("cmdNext"));
        if (next == nullptr) state.SkipWithError("the journal window has no cmdNext");
    }
    void showEntry(int32_t n) {
        form.goToEntry(n);
        form.showCurrentEntry();
    }
    bool failed() const { return host.ended() || !host.dialogs().empty(); }
};

// Each run of a benchmark goes on from the entry where the run before stopped, so that the repetitions
// together walk the whole journal rather than its first few hundred entries again and again.

// Next towards the last entry; at the last, the walk starts again at entry 1 outside the clock.
void BM_Next(benchmark::State& state) {
    static int32_t from = 1;
    OpenWindow window(state);
    window.showEntry(from);
    for (auto _ : state) {
        if (window.form.currentEntry() == window.form.entryCount()) {
            state.PauseTiming();
            window.showEntry(1);
            state.ResumeTiming();
        }
        window.next->click();
    }
    from = window.form.currentEntry();
    if (window.failed()) state.SkipWithError("a step ended the program or opened a dialog");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Next)->Unit(benchmark::kMicrosecond);

// ShowEntry alone, walking the same entries in the same order.
void BM_ShowEntry(benchmark::State& state) {
    static int32_t n = 0;
    OpenWindow window(state);
    for (auto _ : state) {
        n = n % kEntries + 1;
        window.showEntry(n);
    }
    if (window.failed()) state.SkipWithError("a show ended the program or opened a dialog");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowEntry)->Unit(benchmark::kMicrosecond);

WENDLE_BENCH_RATIO("Next vs ShowEntry, 10,000 entries", "BM_Next", "BM_ShowEntry", 1.3);

}  // namespace
