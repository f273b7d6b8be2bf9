// Life-Graph as the user runs it, from the click to the graph window painted, over a person's journal
// (tests/support/prose_journal.h), next to the physical limit of the same work.
//
// The first time on a journal, the pass writes back what showing every entry changes: the carried rating of
// each unrated day and the texts with blanks in front, about one record in six. It runs on a fresh copy
// of the journal each time, made and flushed outside the clock, and its limit is one read of the file in
// 1 MiB blocks that writes the same records in place and flushes the file once. The second time there is
// nothing to write, and its limit is the read alone. Both on a journal ten times as long as well, to see
// that they grow in step with the entries.
//
// Links journal_window (and so store, platform, controls, graph, resources, Qt Widgets and Svg) and
// benchmark; expects the QApplication of the benchmarks' main, on the offscreen platform.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "controls/command3d.h"
#include "graph/form2.h"
#include "journal_window/form1.h"
#include "store/entry_record.h"

namespace {

using bench_support::JournalShape;

// The journal window over the journal in `folder`, loaded and shown.
struct GraphWindow {
    explicit GraphWindow(const std::string& folder) : host(folder) {
        window.emplace(host);
        loaded = window->Load();
        window->show();
        QApplication::processEvents();
        lifeGraph = window->findChild<controls::Command3D*>(QStringLiteral("cmdLifeGraph"));
    }
    testing_support::AnsweringHost host;
    std::optional<journal_window::Form1> window;
    controls::Command3D* lifeGraph = nullptr;
    bool loaded = false;
};

graph::Form2* shownGraphWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* form2 = qobject_cast<graph::Form2*>(top); form2 && form2->isVisible()) return form2;
    }
    return nullptr;
}

// A click on Life-Graph and the events it leaves, which paint the graph window. False with the reason
// given to `state` where no graph window came up.
bool clickLifeGraph(benchmark::State& state, GraphWindow& w) {
    w.lifeGraph->click();
    QApplication::processEvents();
    state.PauseTiming();
    graph::Form2* shown = shownGraphWindow();
    if (shown == nullptr) {
        state.SkipWithError(("no graph window: " + w.host.lastDialogText().toStdString()).c_str());
        return false;
    }
    shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The journal window is painted again before the next click, as it is before any click of a user.
    QApplication::processEvents();
    state.ResumeTiming();
    return true;
}

// The first time: a fresh copy of the journal as a person keeps it, a window opened on it, one click.
void BM_LifeGraphFirstTime(benchmark::State& state) {
    const std::string pristine =
        bench_support::sharedJournal(static_cast<int32_t>(state.range(0)), JournalShape::AsKept) +
        "/entries.dat";
    testing_support::TempFolder work;
    // Kept across iterations, so that the last window closes outside the clock, before the next copy.
    std::optional<GraphWindow> w;
    for (auto _ : state) {
        state.PauseTiming();
        w.reset();
        bench_support::freshCopy(pristine, work.file("entries.dat"));
        w.emplace(work.path());
        if (!w->loaded || w->lifeGraph == nullptr) return state.SkipWithError("the journal did not load");
        state.ResumeTiming();
        if (!clickLifeGraph(state, *w)) break;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The second time: the journal as the first pass leaves it, where nothing changes.
void BM_LifeGraphAgain(benchmark::State& state) {
    GraphWindow w(bench_support::sharedJournal(static_cast<int32_t>(state.range(0)), JournalShape::AsShown));
    if (!w.loaded || w.lifeGraph == nullptr) return state.SkipWithError("the journal did not load");
    for (auto _ : state) {
        if (!clickLifeGraph(state, w)) break;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Whether the first pass writes this record back: an unrated day takes the carried rating, and a text with
// blanks in front loses them. (The day and the date of these journals never start with a blank.)
bool passChanges(const unsigned char* record) {
    const int rating = store::ratingOf(record);
    return rating < 1 || rating > 5 || record[store::kEntryTextOffset] == ' ';
}

// The limit of the first time: on the same fresh copy, the file read once in 1 MiB blocks (whole records),
// the records the pass changes written back in place as they are, and the file flushed once.
void BM_ReadWriteChangedFlushOnce(benchmark::State& state) {
    const std::string pristine =
        bench_support::sharedJournal(static_cast<int32_t>(state.range(0)), JournalShape::AsKept) +
        "/entries.dat";
    testing_support::TempFolder work;
    const std::string path = work.file("entries.dat");
    constexpr size_t kRecords = 173;  // 1,047,861 bytes
    std::vector<unsigned char> block(kRecords * store::kEntryRecordLength);
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench_support::freshCopy(pristine, path);
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return state.SkipWithError("cannot open the copy");
        written = 0;
        for (off_t offset = 0;;) {
            const ssize_t got = ::pread(fd, block.data(), block.size(), offset);
            if (got <= 0) break;
            for (ssize_t at = 0; at + store::kEntryRecordLength <= got; at += store::kEntryRecordLength) {
                if (!passChanges(block.data() + at)) continue;
                if (::pwrite(fd, block.data() + at, store::kEntryRecordLength, offset + at) !=
                    store::kEntryRecordLength)
                    return state.SkipWithError("pwrite failed");
                ++written;
            }
            offset += got;
        }
        if (::fdatasync(fd) != 0) return state.SkipWithError("fdatasync failed");
        ::close(fd);
    }
    state.counters["records_written"] = static_cast<double>(written);
}

// The limit of the second time: the file read once from start to end in 1 MiB blocks.
void BM_SequentialRead(benchmark::State& state) {
    const std::string path =
        bench_support::sharedJournal(static_cast<int32_t>(state.range(0)), JournalShape::AsShown) +
        "/entries.dat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return state.SkipWithError("cannot open the journal");
    std::vector<char> block(size_t{1} << 20);
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (ssize_t got; (got = ::pread(fd, block.data(), block.size(), total)) > 0;) total += got;
        benchmark::DoNotOptimize(block.data());
    }
    ::close(fd);
    if (total != state.range(0) * store::kEntryRecordLength) state.SkipWithError("short read");
    state.SetBytesProcessed(state.iterations() * total);
}

}  // namespace

// The first pass copies 606 MB outside the clock before each run at 100,000 entries: fewer repetitions.
BENCHMARK(BM_ReadWriteChangedFlushOnce)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(BM_LifeGraphFirstTime)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(BM_SequentialRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LifeGraphAgain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

WENDLE_BENCH_RATIO("Life-Graph first time vs one read, the same writes and one flush, 10,000 entries",
                   "BM_LifeGraphFirstTime/10000", "BM_ReadWriteChangedFlushOnce/10000", 1.5);
WENDLE_BENCH_RATIO("Life-Graph first time vs one read, the same writes and one flush, 100,000 entries",
                   "BM_LifeGraphFirstTime/100000", "BM_ReadWriteChangedFlushOnce/100000", 1.5);
WENDLE_BENCH_RATIO("Life-Graph first time, 100,000 entries vs 10,000", "BM_LifeGraphFirstTime/100000",
                   "BM_LifeGraphFirstTime/10000", 11.0);
WENDLE_BENCH_LIMIT("Life-Graph first time, click to the window's events done (offscreen), 100,000 entries",
                   "BM_LifeGraphFirstTime/100000", 0.6);
WENDLE_BENCH_RATIO("Life-Graph again vs one read of the file, 10,000 entries", "BM_LifeGraphAgain/10000",
                   "BM_SequentialRead/10000", 3.0);
WENDLE_BENCH_RATIO("Life-Graph again vs one read of the file, 100,000 entries", "BM_LifeGraphAgain/100000",
                   "BM_SequentialRead/100000", 3.0);
WENDLE_BENCH_RATIO("Life-Graph again, 100,000 entries vs 10,000", "BM_LifeGraphAgain/100000",
                   "BM_LifeGraphAgain/10000", 11.0);
