// The power-cut layer over the sealed journal's commands: Save, New Entry, Delete and the draft. The power
// goes before each call of the command in turn (and once after its last); every disk that cut can leave (each
// unflushed write dropped, kept, torn at 4 KiB pages or with sectors of garbage, the unflushed changes of
// names kept in their order up to any point) is started as the sealed journal starts, and must open to
// the entries as they were or as the command made them; after the command's end, as it made them. A
// journal changed after the machine started again is left as it is found. No file of any of those disks
// holds a word of any entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "journal/sealed_records.h"
#include "store/entry_file.h"
#include "store/journal_files.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_folder.h"
#include "tests/support/power_cut.h"

namespace {

using journal::TextEntry;
using testing_support::MemoryFolder;
using testing_support::PowerCut;
using testing_support::PowerCutTable;
using testing_support::readBytes;
using testing_support::writeBytes;

// Version v of entry n: a text of some 5000 characters (7000 bytes) in three scripts, different in every
// version.
TextEntry version(int n, int v) {
    std::string text = "Запись " + std::to_string(n) + " версия " + std::to_string(v) + " ";
    while (text.size() < 7000)
        text += "Πρωί στο ποτάμι 🌊 walking upstream " + std::to_string(n * 10 + v) + " ";
    return {"Вторник", "5 марта 1996", text, static_cast<int16_t>(1 + (n + v) % 5)};
}

std::vector<TextEntry> versions(std::vector<std::pair<int, int>> which) {
    std::vector<TextEntry> entries;
    for (const auto& [n, v] : which) entries.push_back(version(n, v));
    return entries;
}

struct Command {
    const char* name;
    std::vector<TextEntry> before;
    std::vector<TextEntry> after;
    std::function<void(journal::SealedRecords&)> run;
};

void PrintTo(const Command& c, std::ostream* out) { *out << c.name; }

std::vector<std::optional<TextEntry>> maybe(const std::vector<TextEntry>& entries) {
    return {entries.begin(), entries.end()};
}

class SealedPowerCut : public testing::TestWithParam<Command> {
protected:
    int cutAndStart(int cutAt, int calls) {
        const Command& c = GetParam();
        const std::string journalFile = sealed_testing::journalOf(c.before);
        std::vector<TextEntry> every = c.before;
        every.insert(every.end(), c.after.begin(), c.after.end());
        const std::vector<std::string> words = sealed_testing::wordsOf(every);

        MemoryFolder live;
        writeBytes(live.file(store::kSealedName), journalFile);
        struct State {
            std::string fate;
            std::string how;
            PowerCut::Disk disk;
        };
        std::vector<State> disks;
        int made = 0;
        {
            PowerCut cut(live.path(), cutAt);
            {
                journal::SealedRecords records(live.path(), sealed_testing::key());
                c.run(records);
            }
            cut.takePicture();
            made = cut.calls();
            for (const auto& [fate, name, choice] : PowerCut::fates(static_cast<unsigned>(cutAt))) {
                for (size_t names = 0; names <= cut.unflushedNameChanges(); ++names)
                    disks.push_back({fate, name + ", " + std::to_string(names) + " name changes kept",
                                     cut.disk(choice, names)});
            }
        }
        if (cutAt == 0) return made;
        PowerCutTable& table = PowerCutTable::shared();
        for (const auto& [fate, how, files] : disks) {
            SCOPED_TRACE(how);
            for (const auto& [name, bytes] : files) {
                for (const std::string& word : words)
                    EXPECT_EQ(bytes.find(word), std::string::npos) << "\"" << word << "\" in " << name;
            }
            const bool first = table.firstTime(c.name, fate, files);
            const bool completed = cutAt > calls;
            if (!first && !completed) continue;
            {
                const testing_support::PowerBack back(files, live.path());
                EXPECT_NO_THROW(store::replayRedo(live.path(), store::kSealedJournal));
                EXPECT_NO_THROW(journal::recoverSealedDraft(live.path(), sealed_testing::key()));
            }
            const std::string found = readBytes(live.file(store::kSealedName));
            const auto entries = sealed_testing::openAll(found);
            const bool headerKept =
                found.compare(0, sealed_testing::kHeader, journalFile, 0, sealed_testing::kHeader) == 0;
            const bool isOld = headerKept && entries && *entries == maybe(c.before);
            const bool isNew = headerKept && entries && *entries == maybe(c.after);
            if (completed) {
                EXPECT_TRUE(isNew) << "the journal the command made is not on the disk";
            }
            using Outcome = PowerCutTable::Outcome;
            if (!first) continue;
            table.count(c.name, fate, isOld ? Outcome::Old : isNew ? Outcome::New : Outcome::Neither);
            if (!isOld && !isNew && firstNeither_.empty())
                firstNeither_ = "before call " + std::to_string(cutAt) + ", " + how;
            if (fate == "garbage") expectStaleLeftAlone(files, live.path(), {journalFile, found}, how);
        }
        return made;
    }

    // The same disk with entries.sealed changed after the machine started again, by a program that knows
    // nothing of the redo file: its bytes as the cut left them where those are not old or new byte by byte
    // (the state the cut found or the one the start made), or another journal of the same key copied over
    // it, as many whole records as it holds. The start must leave it as it finds it; an entry added after
    // the end of what was found loses nothing of it, and that much is allowed, as for the plain journal.
    void expectStaleLeftAlone(const PowerCut::Disk& cut, const std::string& folder,
                              const std::vector<std::string>& journals, const std::string& how) {
        if (cut.count(store::kSealedRedoName) == 0 || cut.count(store::kSealedName) == 0) return;
        const std::string& journal = cut.find(store::kSealedName)->second;
        std::vector<std::pair<const char*, PowerCut::Disk>> changes;
        bool bytewise = true;
        for (size_t i = 0; i < journal.size() && bytewise; ++i) {
            bool known = journal[i] == '\0';
            for (const std::string& j : journals) known = known || (i < j.size() && j[i] == journal[i]);
            bytewise = known;
        }
        if (!bytewise) changes.emplace_back("changed after the start", cut);
        PowerCut::Disk restored = cut;
        std::string other = sealed_testing::journalOf(
            std::vector<TextEntry>((journal.size() - sealed_testing::kHeader) / sealed_testing::kRecord,
                                   TextEntry{"", "", "A day restored from a backup", 1}));
        restored[store::kSealedName] = other;
        changes.emplace_back("another journal copied over it", restored);
        for (const auto& [kind, disk] : changes) {
            if (!PowerCutTable::shared().firstTimeStale(GetParam().name, kind, disk)) continue;
            {
                const testing_support::PowerBack back(disk, folder,
                                                      testing_support::PowerBack::Start::BeforeTheFiles);
                EXPECT_NO_THROW(store::replayRedo(folder, store::kSealedJournal));
            }
            const std::string after = readBytes(folder + "/" + store::kSealedName);
            const std::string& found = disk.find(store::kSealedName)->second;
            const bool left = after.compare(0, found.size(), found) == 0;
            PowerCutTable::shared().countStale(GetParam().name, kind, left);
            if (!left && firstNeither_.empty()) firstNeither_ = std::string(kind) + ", " + how;
        }
    }

    std::string firstNeither_;
};

TEST_P(SealedPowerCut, LeavesTheOldOrTheNewAndAfterItsEndTheNew) {
    const int calls = cutAndStart(0, 0);
    ASSERT_GT(calls, 3);
    for (int cutAt = 1; cutAt <= calls + 1; ++cutAt) {
        SCOPED_TRACE("the power goes before call " + std::to_string(cutAt) + " of " + std::to_string(calls));
        cutAndStart(cutAt, calls);
    }
    EXPECT_EQ(PowerCutTable::shared().faults(GetParam().name), 0)
        << "states that came back neither old nor new, or stale journals written over; the first: "
        << firstNeither_ << "\n"
        << PowerCutTable::shared().print();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SealedPowerCut,
    testing::Values(Command{"SealedSave", versions({{1, 0}, {2, 0}, {3, 0}}),
                            versions({{1, 0}, {2, 1}, {3, 0}}),
                            [](journal::SealedRecords& records) { records.writeText(2, version(2, 1)); }},
                    Command{"SealedNewEntry", versions({{1, 0}, {2, 0}, {3, 0}}),
                            versions({{1, 0}, {2, 0}, {3, 0}, {4, 1}}),
                            [](journal::SealedRecords& records) { records.appendText(4, version(4, 1)); }},
                    // The draft of entry 2, which the start then stores: old without the draft, new with it.
                    Command{"SealedDraft", versions({{1, 0}, {2, 0}, {3, 0}}),
                            versions({{1, 0}, {2, 1}, {3, 0}}),
                            [](journal::SealedRecords& records) { records.keepTextDraft(2, version(2, 1)); }},
                    Command{"SealedDelete", versions({{1, 0}, {2, 0}, {3, 0}, {4, 0}}),
                            versions({{1, 0}, {3, 0}, {4, 0}}),
                            [](journal::SealedRecords& records) {
                                const store::RetiredJournal retired = records.remove(2, 4);
                            }}),
    [](const testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

}  // namespace
