// Spell checking's cost where a person feels it. Typing into a full entry of 6000 characters with the
// marks on against off, from the key press to the window's events after it handled (offscreen), as the
// median of single keys and as the 99th percentile of runs of 400 keys; the paragraph typed in is checked
// again at every key. And marking a whole 6000-character entry as it is shown, with the answers for the
// words of the entries shown before it kept (as a run goes), and with none kept (the first entry after
// the dictionary is loaded). The draft is off throughout, so that only the marks differ. The dictionary
// is the installed American English one.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "journal_window/form1.h"
#include "spelling/spell_checking.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// The entry as a person writes it, in paragraphs, or as the worst a key can meet: all of it one
// paragraph, which is checked again whole at every key, with a misspelt word in every 25.
enum class Shape { Paragraphs, OneParagraph };

std::string entryText(int32_t n, Shape shape) {
    std::string text = testing_support::proseText(n, 6000);
    if (shape == Shape::Paragraphs) return text;
    std::string one;
    int words = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        const char c = text[i] == '\n' ? ' ' : text[i];
        if (c == ' ' && ++words % 25 == 0) one += " teh";
        one += c;
    }
    return one.substr(0, 6000);
}

// A journal of `entries` full entries of a person's prose, each 6000 characters, in a folder of its own.
struct FullEntries {
    testing_support::TempFolder folder;
    explicit FullEntries(int32_t entries, Shape shape = Shape::Paragraphs) {
        store::EntryFile file = store::OpenEntryFile(store::pathIn(folder.path(), "entries.dat"));
        for (int32_t n = 1; n <= entries; ++n) {
            store::EntryRecord record;
            store::putFixedText(record.DayName, "Monday");
            store::putFixedText(record.DateText, "March 02, 2026");
            store::putFixedText(record.EntryText, entryText(n, shape));
            record.Rating = 3;
            store::WriteEntryRecord(file, n, record);
        }
        store::CloseEntryFile(file);
    }
};

class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct SpellingWindow {
    FullEntries journal;
    testing_support::AnsweringHost host{journal.folder.path()};
    journal_window::Form1 form{host};
    QPlainTextEdit* box = nullptr;
    QAction* asYouType = nullptr;
    spelling::SpellChecking* checking = nullptr;
    PaintCount count;
    bool typeDot = false;

    SpellingWindow(benchmark::State& state, int32_t entries, bool marks, Shape shape = Shape::Paragraphs)
        : journal(entries, shape) {
        form.setDraftsEnabled(false);
        if (!form.Load()) state.SkipWithError("the journal window did not load");
        checking = form.findChild<spelling::SpellChecking*>();
        asYouType = form.findChild<QAction*>(QStringLiteral("mnuSpellingAsYouType"));
        if (checking) checking->waitForDictionary();
        if (!checking || !asYouType || !checking->dictionary()) {
            state.SkipWithError("no dictionary installed (scripts/setup installs hunspell-en-us)");
            return;
        }
        setMarks(marks);
        form.show();
        box = form.findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        box->viewport()->installEventFilter(&count);
        QCoreApplication::processEvents();
    }
    void setMarks(bool on) {
        if (asYouType->isChecked() != on) asYouType->trigger();
    }
    double keyToPaint() {
        const int before = count.paints;
        const auto start = Clock::now();
        QTest::keyClick(box, typeDot ? Qt::Key_Period : Qt::Key_Backspace, Qt::NoModifier);
        typeDot = !typeDot;
        for (int spins = 0; count.paints == before && spins < 1000; ++spins)
            QCoreApplication::processEvents();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

Shape shapeOf(const benchmark::State& state) {
    return state.range(1) != 0 ? Shape::OneParagraph : Shape::Paragraphs;
}

void BM_SpellingKeyToPaint(benchmark::State& state) {
    SpellingWindow window(state, 1, state.range(0) != 0, shapeOf(state));
    if (!window.box) return;
    for (auto _ : state) state.SetIterationTime(window.keyToPaint());
}
BENCHMARK(BM_SpellingKeyToPaint)
    ->ArgNames({"spelling", "one_paragraph"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_SpellingKeyToPaintP99(benchmark::State& state) {
    SpellingWindow window(state, 1, state.range(0) != 0, shapeOf(state));
    if (!window.box) return;
    std::vector<double> keys(400);
    for (auto _ : state) {
        for (double& key : keys) key = window.keyToPaint();
        std::nth_element(keys.begin(), keys.begin() + 396, keys.end());
        state.SetIterationTime(keys[396]);
    }
}
// A fixed count: the time given is one key's of every 400, which would make the library run it for ever.
BENCHMARK(BM_SpellingKeyToPaintP99)
    ->ArgNames({"spelling", "one_paragraph"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

WENDLE_BENCH_RATIO("key to the window's events done (offscreen), full entry, spelling on vs off, median",
                   "BM_SpellingKeyToPaint/spelling:1/one_paragraph:0/manual_time",
                   "BM_SpellingKeyToPaint/spelling:0/one_paragraph:0/manual_time", 1.1);
WENDLE_BENCH_RATIO(
    "key to the window's events done (offscreen), full entry, spelling on vs off, 99th percentile",
    "BM_SpellingKeyToPaintP99/spelling:1/one_paragraph:0/manual_time",
    "BM_SpellingKeyToPaintP99/spelling:0/one_paragraph:0/manual_time", 1.1);
WENDLE_BENCH_RATIO("the same, the entry one paragraph with a misspelt word in 25, median",
                   "BM_SpellingKeyToPaint/spelling:1/one_paragraph:1/manual_time",
                   "BM_SpellingKeyToPaint/spelling:0/one_paragraph:1/manual_time", 1.1);
WENDLE_BENCH_RATIO("the same, the entry one paragraph with a misspelt word in 25, 99th percentile",
                   "BM_SpellingKeyToPaintP99/spelling:1/one_paragraph:1/manual_time",
                   "BM_SpellingKeyToPaintP99/spelling:0/one_paragraph:1/manual_time", 1.1);

// Marking a whole entry: each iteration shows the next of 40 full entries with the marks off, then times
// the marks put on it. With the answers kept (arg 1) the entries shown before have taught the speller
// most of the words; without (arg 0) the dictionary is chosen again first, which forgets them all.
void BM_MarkFullEntryOnShow(benchmark::State& state) {
    constexpr int32_t kEntries = 40;
    SpellingWindow window(state, kEntries, false, shapeOf(state));
    if (!window.box) return;
    const bool keep = state.range(0) != 0;
    int32_t n = 0;
    for (auto _ : state) {
        window.setMarks(false);
        n = n % kEntries + 1;
        window.form.goToEntry(n);
        window.form.showCurrentEntry();
        if (!keep) {
            window.checking->chooseDictionary(0);
            window.checking->waitForDictionary();
        }
        const auto start = Clock::now();
        window.setMarks(true);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // What the last one marked, to show that the work was done: its paragraphs and misspelt words.
    int marked = 0;
    for (QTextBlock block = window.box->document()->begin(); block.isValid(); block = block.next())
        marked += int(block.layout()->formats().size());
    state.counters["paragraphs"] = window.box->document()->blockCount();
    state.counters["characters"] = double(window.box->toPlainText().size());
    state.counters["words_marked"] = marked;
}
// A fixed count: each iteration shows an entry outside the clock, which costs a hundred times the marks.
BENCHMARK(BM_MarkFullEntryOnShow)
    ->ArgNames({"answers_kept", "one_paragraph"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

WENDLE_BENCH_LIMIT("marking a full entry on show, the run's answers kept",
                   "BM_MarkFullEntryOnShow/answers_kept:1/one_paragraph:0/manual_time", 0.010);
WENDLE_BENCH_LIMIT("marking a full entry on show, no answer kept",
                   "BM_MarkFullEntryOnShow/answers_kept:0/one_paragraph:0/manual_time", 0.010);
WENDLE_BENCH_LIMIT("marking a full entry on show, one paragraph with a misspelt word in 25, no answer kept",
                   "BM_MarkFullEntryOnShow/answers_kept:0/one_paragraph:1/manual_time", 0.010);

}  // namespace
