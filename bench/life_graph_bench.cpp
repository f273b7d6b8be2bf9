// Life-Graph walks the whole journal through ShowEntry, so its cost should be that of the ShowEntry calls
// and nothing more: it is measured next to the same number of bare ShowEntry calls on the same journal, and
// on a journal twice as long to see that it grows in step with the entries.
//
// Links journal_window (and so store, platform, controls, graph, resources, Qt Widgets and Svg) and
// benchmark; expects the QApplication of the benchmarks' main, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "controls/command3d.h"
#include "graph/form2.h"
#include "bench/bench_support.h"
#include "journal_window/form1.h"
#include "platform/host.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace {

// Answers no dialog and keeps one fixed moment; a message box here means the command did not run.
class BenchHost : public platform::Host {
public:
    explicit BenchHost(QString folder) : folder_(std::move(folder)) {}
    platform::MessageAnswer messageBox(QWidget*, const QString& text, const QString&, platform::MessageIcon,
                                       platform::MessageButtons) override {
        lastMessage = text;
        return platform::MessageAnswer::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, bool) override { return {}; }
    void beep() override {}
    QDateTime now() override { return QDateTime(QDate(2026, 3, 5), QTime(10, 30)); }
    QString folder() override { return folder_; }
    void endProgram() override {}

    QString lastMessage;

private:
    QString folder_;
};

// A journal of `entries` entries of a few lines each, every rating in turn, open in a shown journal window.
struct BenchJournal {
    explicit BenchJournal(int32_t entries) : host(folder.path()) {
        store::EntryFile file = store::OpenEntryFile(store::pathIn(folder.path().toStdString(), "entries.dat"));
        store::EntryRecord record;
        store::putFixedText(record.DayName, "Thursday");
        store::putFixedText(record.DateText, "March 05, 2026");
        std::string text;
        for (int line = 0; line < 8; ++line) {
            text += "Walked to the market, met a friend, talked about the weather.\r\n";
        }
        store::putFixedText(record.EntryText, text);
        for (int32_t n = 1; n <= entries; ++n) {
            record.Rating = static_cast<int16_t>(n % 6);
            store::WriteEntryRecord(file, n, record);
        }
        store::CloseEntryFile(file);
        window.emplace(host);
        loaded = window->Load();
        window->show();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    BenchHost host;
    std::optional<journal_window::Form1> window;
    bool loaded = false;
};

graph::Form2* shownGraphWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* form2 = qobject_cast<graph::Form2*>(top); form2 && form2->isVisible()) return form2;
    }
    return nullptr;
}

// The baseline: ShowEntry on every entry from the first, as the walk of Life-Graph does.
void BM_ShowEntryWalk(benchmark::State& state) {
    BenchJournal journal(static_cast<int32_t>(state.range(0)));
    if (!journal.loaded) return state.SkipWithError("the journal did not load");
    journal_window::Form1& window = *journal.window;
    for (auto _ : state) {
        for (int32_t n = 1; n <= window.entryCount(); ++n) {
            window.setCurrentEntry(n);
            window.ShowEntry();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The command as the user runs it: a click on Life-Graph, up to the graph window shown. Closing the graph
// window again, which brings the journal window back, is not timed.
void BM_LifeGraph(benchmark::State& state) {
    BenchJournal journal(static_cast<int32_t>(state.range(0)));
    if (!journal.loaded) return state.SkipWithError("the journal did not load");
    auto* lifeGraph = journal.window->findChild<controls::Command3D*>(QStringLiteral("cmdLifeGraph"));
    for (auto _ : state) {
        lifeGraph->click();
        state.PauseTiming();
        graph::Form2* shown = shownGraphWindow();
        if (shown == nullptr) {
            state.SkipWithError(("no graph window: " + journal.host.lastMessage.toStdString()).c_str());
            break;
        }
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ShowEntryWalk)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LifeGraph)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
WENDLE_BENCH_RATIO("Life-Graph vs 10,000 ShowEntry calls, 10,000 entries", "BM_LifeGraph/10000",
                   "BM_ShowEntryWalk/10000", 1.2);
WENDLE_BENCH_RATIO("Life-Graph, 20,000 entries vs 10,000", "BM_LifeGraph/20000", "BM_LifeGraph/10000", 2.2);
