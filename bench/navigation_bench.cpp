// Next across a journal of 10,000 entries, one step at a time, against ShowEntry alone at the same entries.
// A step of Next is StoreEntry of the entry shown, then ShowEntry of the following one, so the ratio
// weighs what the store in front of the show costs. The program's main makes the QApplication (on the
// offscreen platform); this file only assumes that it exists.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdint>
#include <iterator>
#include <string>

#include "bench/bench_support.h"
#include "controls/command3d.h"
#include "journal_window/form1.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace {

constexpr int32_t kEntries = 10000;

// Every entry is full: 6000 characters of words with a line break now and then, different for each entry
// and the same in every run, ending on a full stop so that no fill is trimmed away when it is shown.
std::string entryText(int32_t n) {
    static const char* const kWords[] = {"morning", "walked", "the",  "river", "rain",   "letter", "wrote",
                                         "quiet",   "supper", "with", "long",  "garden", "and",    "tired"};
    uint32_t state = 2166136261u ^ static_cast<uint32_t>(n);
    auto draw = [&state] { return state = state * 1664525u + 1013904223u; };
    std::string text;
    while (text.size() < store::EntryRecord::kEntryTextWidth) {
        text += kWords[(draw() >> 8) % std::size(kWords)];
        text += (draw() >> 8) % 12 == 0 ? "\r\n" : " ";
    }
    text.resize(store::EntryRecord::kEntryTextWidth);
    if (text[text.size() - 2] == '\r') text[text.size() - 2] = ' ';
    text.back() = '.';
    return text;
}

// The journal of the benchmarks, written once and removed at the end of the run. Showing and storing an
// entry writes back the bytes it read, so every benchmark finds the journal as it was written.
class Journal {
public:
    Journal() {
        store::EntryFile file = store::OpenEntryFile(store::pathIn(folder_.path(), "entries.dat"));
        store::EntryRecord record;
        store::putFixedText(record.DayName, "Monday");
        store::putFixedText(record.DateText, "March 02, 2026");
        for (int32_t n = 1; n <= kEntries; ++n) {
            store::putFixedText(record.EntryText, entryText(n));
            record.Rating = static_cast<int16_t>(n % 5 + 1);
            // Plain writes: a fixture needs no crash-safe write and flush per record.
            store::EntryBytes bytes;
            store::encodeEntryRecord(record, bytes);
            store::writeAt(file.fd(), file.path(), bytes.data(), bytes.size(),
                           int64_t{n - 1} * store::kEntryRecordLength);
        }
        store::CloseEntryFile(file);
    }
    const std::string& folder() const { return folder_.path(); }

private:
    testing_support::TempFolder folder_;
};

const std::string& journalFolder() {
    static const Journal journal;
    return journal.folder();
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
