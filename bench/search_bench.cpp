// Search over a journal of full entries, clicked as the user clicks it, next to a plain scan of the same
// bytes: the file read once with pread and searched with memmem for the same literal.
// The search finds nothing, so it walks the whole journal; it is also timed with a pattern of many stars,
// and on a journal twice as long, to see that it grows in step with the entries.
//
// Links journal_window, Qt Test (for the click) and benchmark; expects the QApplication of the benchmarks'
// main, on the offscreen platform.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "controls/clickable_image.h"
#include "journal_window/form1.h"
#include "store/entry_record.h"

namespace {

// Nothing in the journal holds a "z" or a "b", in any letter case, so these find nothing.
const QString kLiteral = QStringLiteral("zebra");
const QString kStars = QStringLiteral("*A*A*A*A*A*A*A*A*B");
const QString kOneStar = QStringLiteral("*B");

// 6000 characters of diary words, with a line break now and then; different for every entry, the same in
// every run, and ending on a full stop so that showing the entry trims nothing.
std::string entryText(int32_t n) {
    static const char* const kWords[] = {"morning", "walked", "the",  "river", "rain",   "letter", "wrote",
                                         "quiet",   "supper", "with", "long",  "garden", "and",    "tired",
                                         "a",       "happy",  "day",  "at",    "last",   "cat",    "sat"};
    uint32_t state = 2166136261u ^ static_cast<uint32_t>(n);
    std::string text;
    while (text.size() < store::EntryRecord::kEntryTextWidth) {
        state = state * 1664525u + 1013904223u;
        text += kWords[(state >> 8) % std::size(kWords)];
        text += (state >> 24) % 17 == 0 ? "\r\n" : " ";
    }
    text.resize(store::EntryRecord::kEntryTextWidth - 1);
    while (text.back() == ' ' || text.back() == '\r') text.pop_back();
    text += '.';
    return text;
}

std::string recordBytes(int32_t n) {
    store::EntryRecord record;
    const std::string day = "Saturday", date = "January 01, 2000", text = entryText(n);
    std::copy(day.begin(), day.end(), record.DayName.begin());
    std::copy(date.begin(), date.end(), record.DateText.begin());
    std::copy(text.begin(), text.end(), record.EntryText.begin());
    record.Rating = static_cast<int16_t>(n % 5 + 1);
    store::EntryBytes bytes;
    store::encodeEntryRecord(record, bytes);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A folder with entries.dat of `entries` records, written once per size for the whole run. Searching
// leaves it as it is: the search writes back only the entry shown, as it is shown.
const QTemporaryDir& journalFolder(int32_t entries) {
    static std::map<int32_t, std::unique_ptr<QTemporaryDir>> folders;
    auto& folder = folders[entries];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        const std::string path = folder->filePath(QStringLiteral("entries.dat")).toStdString();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::string chunk;
        for (int32_t n = 1; n <= entries; ++n) {
            chunk += recordBytes(n);
            if (chunk.size() >= (1u << 22) || n == entries) {
                if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                    std::abort();
                chunk.clear();
            }
        }
        ::close(fd);
    }
    return *folder;
}

// The journal window over that journal, loaded and shown, and the search image to click.
struct SearchWindow {
    explicit SearchWindow(int32_t entries) : host(journalFolder(entries).path()) {
        window = std::make_unique<journal_window::Form1>(host);
        loaded = window->Load();
        window->show();
        QApplication::processEvents();
        search = window->findChild<controls::ClickableImage*>(QStringLiteral("cmdSearch"));
    }
    testing_support::AnsweringHost host;
    std::unique_ptr<journal_window::Form1> window;
    controls::ClickableImage* search = nullptr;
    bool loaded = false;
};

void runSearch(benchmark::State& state, const QString& typed) {
    SearchWindow w(static_cast<int32_t>(state.range(0)));
    if (!w.loaded || w.search == nullptr) return state.SkipWithError("the journal did not load");
    w.host.setInputAnswer(typed);
    const QString notFound = QStringLiteral("Text : ") + typed.toUpper() + QStringLiteral(" not found!");
    for (auto _ : state) {
        QTest::mouseClick(w.search, Qt::LeftButton);
        if (w.host.lastDialogText() != notFound)
            return state.SkipWithError("the search did not walk the journal");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SearchNotFound(benchmark::State& state) { runSearch(state, kLiteral); }
void BM_SearchManyStars(benchmark::State& state) { runSearch(state, kStars); }
void BM_SearchOneStar(benchmark::State& state) { runSearch(state, kOneStar); }

// The baseline: the same file read once with pread and scanned with memmem for the same literal.
void BM_PreadMemmem(benchmark::State& state) {
    const auto entries = static_cast<int32_t>(state.range(0));
    const std::string path = journalFolder(entries).filePath(QStringLiteral("entries.dat")).toStdString();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(static_cast<size_t>(entries) * store::kEntryRecordLength);
    const std::string literal = kLiteral.toUpper().toStdString();
    for (auto _ : state) {
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got =
                ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(done));
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        const void* hit = memmem(buffer.data(), done, literal.data(), literal.size());
        benchmark::DoNotOptimize(hit);
        if (hit != nullptr || done != buffer.size()) state.SkipWithError("the baseline found the literal");
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * entries);
}

// The same over the shared journal of English diary words, for a miss whose first letter is common in the
// text: "rainbow" ("rain" is one of the words, "bow" none), and the same with a leading "?", which the
// matcher cannot skip ahead to with memchr.
const QString kRainbow = QStringLiteral("rainbow");
const QString kAnyRainbow = QStringLiteral("?rainbow");

void runProseSearch(benchmark::State& state, const QString& typed) {
    testing_support::AnsweringHost host(bench_support::sharedJournal(static_cast<int32_t>(state.range(0))));
    journal_window::Form1 window(host);
    if (!window.Load()) return state.SkipWithError("the journal did not load");
    window.show();
    QApplication::processEvents();
    auto* search = window.findChild<controls::ClickableImage*>(QStringLiteral("cmdSearch"));
    host.setInputAnswer(typed);
    const QString notFound = QStringLiteral("Text : ") + typed.toUpper() + QStringLiteral(" not found!");
    for (auto _ : state) {
        QTest::mouseClick(search, Qt::LeftButton);
        if (host.lastDialogText() != notFound)
            return state.SkipWithError("the search did not walk the journal");
        state.PauseTiming();
        QApplication::processEvents();  // the window is painted before the next click, as for a user
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SearchRainbow(benchmark::State& state) { runProseSearch(state, kRainbow); }
void BM_SearchAnyRainbow(benchmark::State& state) { runProseSearch(state, kAnyRainbow); }

// The baseline: the shared journal read once in 1 MiB blocks, each searched with memmem for the literal,
// the blocks overlapping by the literal's length less one so that no place is missed.
void BM_ReadMemmem(benchmark::State& state) {
    const std::string path =
        bench_support::sharedJournal(static_cast<int32_t>(state.range(0))) + "/entries.dat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return state.SkipWithError("cannot open the journal");
    const std::string literal = kRainbow.toStdString();
    const size_t keep = literal.size() - 1;
    std::vector<char> block(keep + (size_t{1} << 20));
    for (auto _ : state) {
        int64_t offset = 0;
        size_t held = 0;
        bool found = false;
        for (ssize_t got; (got = ::pread(fd, block.data() + held, block.size() - held, offset)) > 0;) {
            offset += got;
            held += static_cast<size_t>(got);
            found = found || memmem(block.data(), held, literal.data(), literal.size()) != nullptr;
            std::memmove(block.data(), block.data() + held - std::min(held, keep), std::min(held, keep));
            held = std::min(held, keep);
        }
        benchmark::DoNotOptimize(found);
        if (found || offset != state.range(0) * store::kEntryRecordLength)
            return state.SkipWithError("the baseline found the literal");
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Ratios to reach, from the medians: SearchNotFound/10000 over PreadMemmem/10000 at most 4,
// SearchManyStars/10000 over SearchOneStar/10000 at most 3, SearchNotFound/20000 over /10000 at most 2.2.
// PreadMemmem/20000 shows how the plain read grows on the same machine, for comparison with the last one.
BENCHMARK(BM_PreadMemmem)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchNotFound)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchManyStars)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchOneStar)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
WENDLE_BENCH_RATIO("search finding nothing vs pread + memmem, 10,000 entries", "BM_SearchNotFound/10000",
                   "BM_PreadMemmem/10000", 4.0);
WENDLE_BENCH_RATIO("search *A*A*A*A*A*A*A*A*B vs *B, 10,000 entries", "BM_SearchManyStars/10000",
                   "BM_SearchOneStar/10000", 3.0);
WENDLE_BENCH_RATIO("search, 20,000 entries vs 10,000", "BM_SearchNotFound/20000", "BM_SearchNotFound/10000",
                   2.2);

BENCHMARK(BM_ReadMemmem)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchRainbow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAnyRainbow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
WENDLE_BENCH_RATIO("search for rainbow, finding nothing, vs read + memmem, 10,000 entries",
                   "BM_SearchRainbow/10000", "BM_ReadMemmem/10000", 2.0);
WENDLE_BENCH_RATIO("search for ?rainbow, finding nothing, vs read + memmem, 10,000 entries",
                   "BM_SearchAnyRainbow/10000", "BM_ReadMemmem/10000", 2.0);
WENDLE_BENCH_RATIO("search for rainbow, 100,000 entries vs 10,000", "BM_SearchRainbow/100000",
                   "BM_SearchRainbow/10000", 11.0);
WENDLE_BENCH_RATIO("search for ?rainbow, 100,000 entries vs 10,000", "BM_SearchAnyRainbow/100000",
                   "BM_SearchAnyRainbow/10000", 11.0);
