// The first Life-Graph on a person's journal, from the click to the graph window, where the pass writes
// back about one record in six (the carried rating of each unrated day, the texts with blanks in front),
// next to the physical limit of that work: one read of the file in 1 MiB blocks that writes the same
// records in place and flushes the file once. Each iteration runs on a fresh copy of the journal, made and
// flushed outside the clock, on the disk of the temporary folder.
//
// The journal comes from a small generator of its own here, like a person's: prose of 300 to 6,000
// characters in CR LF paragraphs, ratings 0 to 5 evenly (one day in six unrated), one text in fifty with
// blanks in front.
//
// Links journal_window and benchmark; expects the QApplication of the benchmarks' main, on the offscreen
// platform.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "controls/command3d.h"
#include "graph/form2.h"
#include "journal_window/form1.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace {

constexpr size_t kRecord = store::kEntryRecordLength;

struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
};

constexpr std::array<std::string_view, 24> kWords{"walked", "the",   "garden", "after",   "rain",  "and",
                                                  "wrote",  "a",     "letter", "to",      "my",    "sister",
                                                  "dinner", "with",  "old",    "friends", "slept", "late",
                                                  "market", "bread", "quiet",  "evening", "read",  "coffee"};

// Record n: text of 300 to 6,000 characters, sentences in paragraphs separated by CR LF; rating 0 to 5.
void putRecord(int32_t n, unsigned char* out) {
    Random random{0x9E3779B97F4A7C15ull * static_cast<uint64_t>(n + 7) | 1};
    const size_t length = 300 + random.next() % 5701;
    std::string text = random.next() % 50 == 0 ? "   " : "";
    while (text.size() < length) {
        std::string sentence;
        const int words = 4 + static_cast<int>(random.next() % 12);
        for (int w = 0; w < words; ++w) {
            if (w > 0) sentence += ' ';
            sentence += kWords[random.next() % kWords.size()];
        }
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
        text += sentence + ". ";
        if (random.next() % 5 == 0) text += "\r\n";
    }
    text.resize(length);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.back() = '.';
    store::EntryRecord record;
    store::putFixedText(record.DayName, "Monday");
    store::putFixedText(record.DateText, "January 01, 2000");
    store::putFixedText(record.EntryText, text);
    record.Rating = static_cast<int16_t>(n == 1 ? 3 : random.next() % 6);
    store::EntryBytes bytes;
    store::encodeEntryRecord(record, bytes);
    std::copy(bytes.begin(), bytes.end(), out);
}

// A journal of `entries` records in a folder kept for the whole run, written and flushed on first use.
const std::string& pristineJournal(int32_t entries) {
    static std::map<int32_t, std::unique_ptr<testing_support::TempFolder>> folders;
    auto& folder = folders[entries];
    if (!folder) {
        folder = std::make_unique<testing_support::TempFolder>();
        const std::string path = folder->file("entries.dat");
        const int fd = store::openFile(path);
        std::vector<unsigned char> buffer(1000 * kRecord);
        for (int32_t first = 1; first <= entries; first += 1000) {
            const int32_t count = std::min(1000, entries - first + 1);
            for (int32_t i = 0; i < count; ++i) putRecord(first + i, buffer.data() + i * kRecord);
            store::writeAt(fd, path, buffer.data(), count * kRecord,
                           static_cast<int64_t>(first - 1) * kRecord);
        }
        store::syncData(fd, path);
        store::closeFile(fd, path);
    }
    static std::map<int32_t, std::string> paths;
    return paths[entries] = folders[entries]->file("entries.dat");
}

// A fresh copy of the journal at `to`, on the disk, with no redo file beside it.
void freshCopy(int32_t entries, const std::string& to, const std::string& folder) {
    const std::string& from = pristineJournal(entries);
    ::unlink(store::pathIn(folder, "entries.redo").c_str());
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<char> block(8 << 20);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(in, block.data(), block.size(), at);
        if (got <= 0) break;
        if (::pwrite(out, block.data(), static_cast<size_t>(got), at) != got) break;
        at += got;
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
}

graph::Form2* shownGraphWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* form2 = qobject_cast<graph::Form2*>(top); form2 && form2->isVisible()) return form2;
    }
    return nullptr;
}

// The user's first Life-Graph on the journal: a click, up to the graph window shown and painted.
void BM_LifeGraphFirstPass(benchmark::State& state) {
    const auto entries = static_cast<int32_t>(state.range(0));
    testing_support::TempFolder work;
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy(entries, work.file("entries.dat"), work.path());
        testing_support::AnsweringHost host(work.path());
        std::optional<journal_window::Form1> window;
        window.emplace(host);
        if (!window->Load()) return state.SkipWithError("the journal did not load");
        window->show();
        QApplication::processEvents();
        auto* lifeGraph = window->findChild<controls::Command3D*>(QStringLiteral("cmdLifeGraph"));
        state.ResumeTiming();
        lifeGraph->click();
        QApplication::processEvents();
        state.PauseTiming();
        graph::Form2* shown = shownGraphWindow();
        if (shown == nullptr)
            return state.SkipWithError(("no graph window: " + host.lastDialogText().toStdString()).c_str());
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

// Whether the first pass writes this record back: an unrated day takes the carried rating, a text with
// blanks in front loses them.
bool passChanges(const unsigned char* record) {
    const int rating = store::ratingOf(record);
    return rating < 1 || rating > 5 || record[store::kEntryTextOffset] == ' ';
}

// The limit: the same fresh copy read once in 1 MiB blocks, the records the pass changes written in place,
// one flush.
void BM_OnePassWritesTheSameRecordsFlushesOnce(benchmark::State& state) {
    const auto entries = static_cast<int32_t>(state.range(0));
    testing_support::TempFolder work;
    const std::string path = work.file("entries.dat");
    std::vector<unsigned char> block(173 * kRecord);
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy(entries, path, work.path());
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        written = 0;
        for (off_t offset = 0;;) {
            const ssize_t got = ::pread(fd, block.data(), block.size(), offset);
            if (got <= 0) break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(kRecord) <= got;
                 at += static_cast<ssize_t>(kRecord)) {
                if (!passChanges(block.data() + at)) continue;
                if (::pwrite(fd, block.data() + at, kRecord, offset + at) != static_cast<ssize_t>(kRecord))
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

}  // namespace

BENCHMARK(BM_LifeGraphFirstPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OnePassWritesTheSameRecordsFlushesOnce)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
WENDLE_BENCH_RATIO(
    "Life-Graph first pass vs one pass writing the same records with one flush, 10,000 entries",
    "BM_LifeGraphFirstPass/10000", "BM_OnePassWritesTheSameRecordsFlushesOnce/10000", 1.5);
WENDLE_BENCH_RATIO(
    "Life-Graph first pass vs one pass writing the same records with one flush, 100,000 entries",
    "BM_LifeGraphFirstPass/100000", "BM_OnePassWritesTheSameRecordsFlushesOnce/100000", 1.5);
