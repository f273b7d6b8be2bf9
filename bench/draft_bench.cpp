// Typing with the draft of the entry kept against typing without it, on a full entry of 6000 characters:
// from the key press to the window's events after it handled (offscreen: the paint on a screen is timed
// from outside), as the median of single keys and as the 99th percentile of runs of 400 keys. And how
// many flushes a minute of steady typing at 5 characters a second costs, on a clock of the benchmark's
// own, against the one flush a second that is the most the draft may make.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paint_count.h"
#include "journal_window/form1.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/sys_calls.h"

namespace {

using Clock = std::chrono::steady_clock;

// A journal of one entry, in a folder of its own: its text fills the 6000 bytes, or is a short day's 300.
struct OneEntryJournal {
    testing_support::TempFolder folder;
    explicit OneEntryJournal(bool full) {
        store::EntryFile file = store::OpenEntryFile(store::pathIn(folder.path(), "entries.dat"));
        store::EntryRecord record;
        store::putFixedText(record.DayName, "Monday");
        store::putFixedText(record.DateText, "March 02, 2026");
        store::putFixedText(record.EntryText, testing_support::proseText(1, full ? 6000 : 300));
        record.Rating = 3;
        store::WriteEntryRecord(file, 1, record);
        store::CloseEntryFile(file);
    }
};

using bench_support::PaintCount;

struct TypingWindow {
    OneEntryJournal journal;
    testing_support::AnsweringHost host{journal.folder.path()};
    journal_window::Form1 form{host};
    QPlainTextEdit* box = nullptr;
    PaintCount count;
    bool typeDot = false;

    TypingWindow(benchmark::State& state, bool drafts, bool full = true) : journal(full) {
        form.setDraftsEnabled(drafts);
        if (!form.Load()) state.SkipWithError("the journal window did not load");
        form.show();
        box = form.findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        box->viewport()->installEventFilter(&count);
        QCoreApplication::processEvents();
    }
    // One key, in turn Backspace and the full stop it took away, so the entry stays at 6000 and 5999
    // bytes; timed from the press to the paint of the box.
    double keyToPaint() {
        const double seconds = typeToPaint(typeDot ? Qt::Key_Period : Qt::Key_Backspace);
        typeDot = !typeDot;
        return seconds;
    }
    double typeToPaint(Qt::Key key) {
        const int before = count.paints;
        const auto start = Clock::now();
        QTest::keyClick(box, key, Qt::NoModifier);
        for (int spins = 0; count.paints == before && spins < 1000; ++spins)
            QCoreApplication::processEvents();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

void BM_KeyToPaint(benchmark::State& state) {
    TypingWindow window(state, state.range(0) != 0);
    for (auto _ : state) state.SetIterationTime(window.keyToPaint());
    if (!window.host.dialogs().empty() || window.host.beeps() != 0) state.SkipWithError("a key beeped");
}
BENCHMARK(BM_KeyToPaint)->ArgName("draft")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_KeyToPaintP99(benchmark::State& state) {
    TypingWindow window(state, state.range(0) != 0);
    std::vector<double> keys(400);
    for (auto _ : state) {
        for (double& key : keys) key = window.keyToPaint();
        std::nth_element(keys.begin(), keys.begin() + 396, keys.end());
        state.SetIterationTime(keys[396]);
    }
}
// A fixed count: the time given is one key's of every 400, which would make the library run it for ever.
BENCHMARK(BM_KeyToPaintP99)
    ->ArgName("draft")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

WENDLE_BENCH_RATIO("key to the window's events done (offscreen), draft on vs off, median",
                   "BM_KeyToPaint/draft:1/manual_time", "BM_KeyToPaint/draft:0/manual_time", 1.1);
WENDLE_BENCH_RATIO("key to the window's events done (offscreen), draft on vs off, 99th percentile",
                   "BM_KeyToPaintP99/draft:1/manual_time", "BM_KeyToPaintP99/draft:0/manual_time", 1.1);

// What the draft's timer costs the window's thread, where a key that comes meanwhile waits: taking the
// record of a full entry and handing it to the draft's writer, as the 99th percentile of 200 timers, each
// after a key. The write and its flush, on the writer's thread, are waited for outside the clock. Set
// against one key's own work from press to paint.
void BM_DraftTimerOnTheWindowThreadP99(benchmark::State& state) {
    TypingWindow window(state, true);
    auto* timer = window.form.findChild<QTimer*>(QStringLiteral("draftTimer"));
    std::vector<double> runs(200);
    for (auto _ : state) {
        for (double& run : runs) {
            window.keyToPaint();
            const auto start = Clock::now();
            QTimerEvent event(timer->timerId());
            QCoreApplication::sendEvent(timer, &event);
            run = std::chrono::duration<double>(Clock::now() - start).count();
            window.form.waitForDraft();
        }
        std::nth_element(runs.begin(), runs.begin() + 198, runs.end());
        state.SetIterationTime(runs[198]);
    }
}
BENCHMARK(BM_DraftTimerOnTheWindowThreadP99)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);
WENDLE_BENCH_LIMIT("the draft's timer on the window's thread, full entry, 99th percentile",
                   "BM_DraftTimerOnTheWindowThreadP99", 0.001);

// The flushes of the store, counted; the draft's are made on its writer's thread.
std::atomic<int> gFlushes = 0;
int countFdatasync(int fd) {
    ++gFlushes;
    return store::realSysCalls().fdatasync(fd);
}
int countFsync(int fd) {
    ++gFlushes;
    return store::realSysCalls().fsync(fd);
}

// A minute of typing into a day's entry of 300 characters, a letter every 200 ms on the window's draft
// clock, the draft's timer run out whenever it is due. The figure is the flushes of that minute, given as
// milliseconds of "time" so that the summary can set it against 60, one a second.
void BM_DraftFlushesPerMinute(benchmark::State& state) {
    TypingWindow window(state, true, false);
    int64_t now = 0;
    window.form.setDraftClock([&now] { return now; });
    auto* timer = window.form.findChild<QTimer*>(QStringLiteral("draftTimer"));
    for (auto _ : state) {
        store::sysCalls().fdatasync = countFdatasync;
        store::sysCalls().fsync = countFsync;
        gFlushes = 0;
        int64_t due = -1;
        for (int64_t t = 0; t < 60000; t += 200) {
            if (timer->isActive() && due <= t) {
                now = due;
                QTimerEvent event(timer->timerId());
                QCoreApplication::sendEvent(timer, &event);
                window.form.waitForDraft();
            }
            now = t;
            const bool wasDue = timer->isActive();
            window.typeToPaint(Qt::Key_A);
            // A key never puts off a draft already due: the timer is set at the first change only.
            if (!wasDue) due = now + timer->interval();
        }
        store::sysCalls() = store::realSysCalls();
        state.SetIterationTime(gFlushes.load() * 1e-3);
        state.counters["flushes_per_minute"] = gFlushes.load();
    }
}
BENCHMARK(BM_DraftFlushesPerMinute)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneFlushASecond(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(60 * 1e-3);
}
BENCHMARK(BM_OneFlushASecond)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

WENDLE_BENCH_RATIO("draft flushes a minute at 5 characters a second, vs 60", "BM_DraftFlushesPerMinute",
                   "BM_OneFlushASecond", 1.0);

}  // namespace
