// Life-Graph as the user runs it, from the click to the graph window, over journals of varied
// 6000-character entries, next to the physical limit of the same work: one sequential read of the file in
// 1 MiB blocks. And on a journal ten times as long, to see that it grows in step with the entries.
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

// The journal window over the shared journal of `entries` entries, loaded and shown. Life-Graph leaves
// that journal as it is: every entry is rated 1 to 5 and its texts are trimmed already.
struct GraphWindow {
    explicit GraphWindow(int32_t entries) : host(bench_support::sharedJournal(entries)) {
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

// The command as the user runs it: a click on Life-Graph, up to the graph window shown. Closing the graph
// window again, which brings the journal window back, and painting the journal window again are not timed.
void BM_LifeGraph(benchmark::State& state) {
    GraphWindow w(static_cast<int32_t>(state.range(0)));
    if (!w.loaded || w.lifeGraph == nullptr) return state.SkipWithError("the journal did not load");
    for (auto _ : state) {
        w.lifeGraph->click();
        state.PauseTiming();
        graph::Form2* shown = shownGraphWindow();
        if (shown == nullptr) {
            state.SkipWithError(("no graph window: " + w.host.lastDialogText().toStdString()).c_str());
            break;
        }
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The journal window is painted again before the next click, as it is before any click of a user.
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The baseline: the same file read once from start to end in 1 MiB blocks.
void BM_SequentialRead(benchmark::State& state) {
    const std::string path =
        bench_support::sharedJournal(static_cast<int32_t>(state.range(0))) + "/entries.dat";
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

BENCHMARK(BM_SequentialRead)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LifeGraph)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
WENDLE_BENCH_RATIO("Life-Graph vs one read of the file, 10,000 entries", "BM_LifeGraph/10000",
                   "BM_SequentialRead/10000", 3.0);
WENDLE_BENCH_RATIO("Life-Graph, 100,000 entries vs 10,000", "BM_LifeGraph/100000", "BM_LifeGraph/10000",
                   11.0);
