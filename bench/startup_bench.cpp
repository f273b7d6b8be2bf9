// Start-up of the journal window on a person's large journal against a journal of one entry, and one show of
// an entry against what a bare text box takes for the same text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>

#include "bench/bench_support.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace {

using bench_support::sharedJournal;
using testing_support::AnsweringHost;

// The window is made, loaded and shown, and the events of its first show are handled (so it is laid out
// and painted), as when the title window's OK opens it. Closing it is not part of the start-up.
void BM_StartUp(benchmark::State& state) {
    AnsweringHost host(sharedJournal(static_cast<int32_t>(state.range(0))));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        journal_window::Form1 form(host);
        if (!form.Load()) state.SkipWithError("the journal window did not load");
        form.show();
        QCoreApplication::processEvents();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartUp)
    ->ArgName("entries")
    ->Arg(1)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
WENDLE_BENCH_RATIO("start-up, 100,000 entries vs 1", "BM_StartUp/entries:100000", "BM_StartUp/entries:1",
                   1.10);

// The two journals: a person's, as the program starts on it, and two entries of full texts.
const std::string& fullTexts() { return sharedJournal(2, bench_support::JournalShape::FullTexts); }

// ShowEntry of a 6000-character entry: read, converted, set into the text box, taken back out, converted
// and written back, with the labels and bars around it. It alternates between two entries, since showing
// the entry the window already shows skips filling the window.
void BM_ShowEntry(benchmark::State& state) {
    AnsweringHost host(fullTexts());
    journal_window::Form1 form(host);
    if (!form.Load()) state.SkipWithError("the journal window did not load");
    form.show();
    QCoreApplication::processEvents();
    int32_t entry = 1;
    for (auto _ : state) {
        form.goToEntry(entry);
        form.ShowEntry();
        entry = 3 - entry;
    }
}
BENCHMARK(BM_ShowEntry)->Unit(benchmark::kMicrosecond);

// The same two texts set in turn on a bare text box of the size and font of the window's, shown on its own.
void BM_ShowEntryBaseline(benchmark::State& state) {
    store::EntryFile journal = store::OpenEntryFile(store::pathIn(fullTexts(), "entries.dat"));
    QString texts[2];
    for (int32_t n = 1; n <= 2; ++n) {
        store::EntryRecord record;
        store::ReadEntryRecord(journal, n, record);
        texts[n - 1] = journal_window::textFromField(store::trimSpaces(store::fieldText(record.EntryText)));
    }
    store::CloseEntryFile(journal);

    QPlainTextEdit box;
    {
        AnsweringHost host(fullTexts());
        const journal_window::Form1 form(host);
        const auto* text3 = form.findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
        box.resize(text3->size());
        box.setFont(text3->font());
    }
    box.show();
    QCoreApplication::processEvents();
    int which = 0;
    for (auto _ : state) {
        box.setPlainText(texts[which]);
        which = 1 - which;
    }
}
BENCHMARK(BM_ShowEntryBaseline)->Unit(benchmark::kMicrosecond);
WENDLE_BENCH_RATIO("ShowEntry of 6000 characters vs setPlainText", "BM_ShowEntry", "BM_ShowEntryBaseline",
                   1.5);

}  // namespace
