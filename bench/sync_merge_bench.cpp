// The start's merge of a conflict copy that a sync tool left beside the journal, on a person's journal
// (tests/support/prose_journal.h) of 100,000 entries: the journal and the copy differ in 100 entries, 50
// changed on each side, none on both. The journal's 50 were stored by the program, whose base is the
// journal as it loaded it: the merge reads the base, hashes the journal and the copy whole, plans, writes
// the copy's 50 records through one redo record, moves the copy into backups/ and writes the base. The
// baseline is one read of both files, record block by record block, as the merge's own reader reads them.
// Both run on files in the page cache: each run starts from fresh copies, made and flushed before the
// clock starts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "journal/journal.h"
#include "journal/sync_start.h"
#include "store/entry_base.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/record_blocks.h"

namespace {

constexpr char kCopy[] = "entries.sync-conflict-20270102-081500-ABCDEF1.dat";

// Record n of the file at `path` with its text changed.
void changeRecord(const std::string& path, int32_t n, const std::string& text) {
    store::EntryFile file = store::OpenEntryFile(path);
    store::EntryRecord record;
    store::ReadEntryRecord(file, n, record);
    std::copy(text.begin(), text.end(), record.EntryText.begin());
    store::WriteEntryRecord(file, n, record);
    store::CloseEntryFile(file);
}

// The three files a merge starts from, made once in the folder the runs use (a base is the base of the
// folder it was written in): the journal with its base, the journal changed on this side, and the copy
// changed on the other; kept aside in `made`, and put back before each run.
struct MergeFiles {
    explicit MergeFiles(int32_t entries) : folder(run.file("journal")) {
        std::filesystem::create_directories(folder);
        const std::string& shared = bench_support::sharedJournal(entries);
        const std::string journal = store::pathIn(folder, store::kJournalName);
        bench_support::freshCopy(store::pathIn(shared, store::kJournalName), journal);
        {
            journal::Journal opened;
            if (!opened.lock(folder)) std::exit(1);
            opened.open();
            opened.endNormally();
        }
        // The other machine's copy starts from the journal as both had it, and is put beside the journal
        // once this side's changes are made: a start would merge it.
        const std::string aside = store::pathIn(made.path(), "other");
        bench_support::freshCopy(journal, aside);
        for (int32_t i = 0; i < 50; ++i)
            changeRecord(aside, 7 + i * (entries / 50), "Changed there, on the other machine.");
        {
            journal::Journal opened;
            if (!opened.lock(folder)) std::exit(1);
            opened.open();
            for (int32_t i = 0; i < 50; ++i) {
                store::EntryRecord record;
                opened.read(1 + i * (entries / 50), record);
                const std::string text = "Changed here, on this machine.";
                std::copy(text.begin(), text.end(), record.EntryText.begin());
                opened.store(1 + i * (entries / 50), record);
            }
            opened.endNormally();
        }
        bench_support::freshCopy(aside, store::pathIn(folder, kCopy));
        for (const std::string& name : names())
            bench_support::freshCopy(store::pathIn(folder, name), store::pathIn(made.path(), name));
    }

    // The folder as the run starts from it, every file flushed.
    void putBack() const {
        std::filesystem::remove_all(store::pathIn(folder, store::kBackupsName));
        for (const std::string& name : names())
            bench_support::freshCopy(store::pathIn(made.path(), name), store::pathIn(folder, name));
    }

    // The folder's base is named after the folder it was written in.
    std::vector<std::string> names() const { return {store::kJournalName, store::baseNameOf(folder), kCopy}; }
    testing_support::TempFolder run;
    testing_support::TempFolder made;
    std::string folder;
};

MergeFiles& filesOf(int32_t entries) {
    static std::map<int32_t, std::unique_ptr<MergeFiles>> made;
    std::unique_ptr<MergeFiles>& files = made[entries];
    if (!files) files = std::make_unique<MergeFiles>(entries);
    return *files;
}

void BM_MergeConflictCopy(benchmark::State& state) {
    const MergeFiles& files = filesOf(static_cast<int32_t>(state.range(0)));
    const std::string& folder = files.folder;
    for (auto _ : state) {
        state.PauseTiming();
        files.putBack();
        state.ResumeTiming();
        store::EntryBase base;
        const journal::CopiesMerged merged = journal::mergeConflictCopies(folder, base);
        if (merged.taken != 50) {
            std::fprintf(stderr, "the merge took %d entries, not 50\n", merged.taken);
            std::exit(1);
        }
    }
}

int64_t readAll(const std::string& path) {
    const int fd = store::openForReading(path);
    const int32_t count = store::recordCount(store::fileLength(fd, path), store::kEntryRecordLength);
    store::RecordBlockReader reader(fd, path, 1, count);
    int64_t sum = 0;
    while (const unsigned char* record = reader.next()) sum += record[100];
    store::closeFile(fd, path);
    return sum;
}

void BM_ReadBoth(benchmark::State& state) {
    const MergeFiles& files = filesOf(static_cast<int32_t>(state.range(0)));
    const std::string& folder = files.folder;
    for (auto _ : state) {
        state.PauseTiming();
        files.putBack();
        state.ResumeTiming();
        benchmark::DoNotOptimize(readAll(store::pathIn(folder, store::kJournalName)) +
                                 readAll(store::pathIn(folder, kCopy)));
    }
}

BENCHMARK(BM_MergeConflictCopy)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ReadBoth)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

WENDLE_BENCH_RATIO("merge of two 100k journals differing in 100 entries", "BM_MergeConflictCopy/100000",
                   "BM_ReadBoth/100000", 1.5);

}  // namespace
