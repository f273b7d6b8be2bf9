// The power-cut layer over every command that writes the journal's folder: Save, New Entry, Delete, Set
// Password, Life-Graph's batch of write-backs and the draft. The power goes before each call of the
// command in turn (and once after its last); every disk that cut can leave (unflushed pages dropped,
// kept or torn at 4 KiB, unflushed changes of names kept in their order up to any point) is then started
// as the program starts, and must hold every entry and the password as it was or as the command made
// it. A cut after the command returned must find all of it made: what the user was told is done stays.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "password/password_file.h"
#include "store/entry_draft.h"
#include "store/entry_file.h"
#include "store/fixed_text.h"
#include "store/journal_files.h"
#include "store/journal_rebuild.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_folder.h"
#include "tests/support/power_cut.h"

namespace {

using testing_support::MemoryFolder;
using testing_support::PowerCut;
using testing_support::PowerCutTable;
using testing_support::readBytes;
using testing_support::recordOf;
using testing_support::withRecord;
using testing_support::writeBytes;

constexpr size_t kLength = store::kEntryRecordLength;

// Version v of record n, a text of 3000 characters that differs from every other version's on every page.
std::string version(int32_t n, int v) {
    std::string text = "record " + std::to_string(n) + ", version " + std::to_string(v) + " ";
    while (text.size() < 3000) text += static_cast<char>('a' + (n * 7 + v * 3 + text.size()) % 26);
    return testing_support::recordBytes("Tuesday", "March 05, 1996", text, static_cast<int16_t>(1 + v % 5));
}

std::string journalOf(int32_t records, int v = 0) {
    std::string bytes;
    for (int32_t n = 1; n <= records; ++n) bytes += version(n, v);
    return bytes;
}

// Day n of a journal as a person keeps one: a text of a few hundred characters, the rest of the record
// padding, rated `rating` (0 for a day left unrated).
std::string day(int32_t n, int16_t rating) {
    std::string text = "Day " + std::to_string(n) + ". ";
    while (text.size() < static_cast<size_t>(300 + n * 170 % 1200))
        text += "we walked to the river and back ";
    return testing_support::recordBytes("Tuesday", "March 05, 1996", text, rating);
}

std::string daysRated(const std::vector<int16_t>& ratings) {
    std::string bytes;
    for (size_t i = 0; i < ratings.size(); ++i) bytes += day(static_cast<int32_t>(i + 1), ratings[i]);
    return bytes;
}

const std::vector<int16_t> kUnrated = {3, 0, 0, 5, 0, 2, 0, 0};
const std::vector<int16_t> kCarried = {3, 3, 3, 5, 5, 2, 2, 2};

password::PasswordRecord passwordRecord(const std::string& text) {
    password::PasswordRecord record;
    store::putFixedText(record.PasswordText, text);
    return record;
}

std::string passwordBytes(const std::string& text) {
    const password::PasswordRecord record = passwordRecord(text);
    return std::string(record.PasswordText.data(), record.PasswordText.size());
}

// What a command starts from and what it leaves, and the command itself on the folder.
struct Command {
    const char* name;
    std::string journal;                // entries.dat before
    std::string password;               // password.dat before ("" for none)
    std::vector<std::string> journals;  // entries.dat as the command leaves it, and any step between
    std::string newPassword;            // password.dat after
    bool wholeJournal;                  // only a whole journal of `journals` will do, not a mix
    std::function<void(const std::string&)> run;
};

void PrintTo(const Command& c, std::ostream* out) { *out << c.name; }

std::string journalPath(const std::string& folder) { return folder + "/" + store::kJournalName; }

// Each record as one of the journals has it, the number of records as one of them.
bool recordsFrom(const std::string& found, const std::vector<std::string>& journals) {
    bool length = false;
    for (const std::string& j : journals) length = length || j.size() == found.size();
    if (!length || found.size() % kLength != 0) return false;
    for (size_t at = 0; at < found.size(); at += kLength) {
        bool known = false;
        for (const std::string& j : journals)
            known = known || j.compare(at, kLength, found, at, kLength) == 0;
        if (!known) return false;
    }
    return true;
}

// The start, in the program's order.
void startUp(const std::string& folder) {
    EXPECT_NO_THROW({
        store::recoverJournal(folder);
        store::replayRedo(folder);
        store::recoverDraft(folder);
    });
}

// Another journal copied over entries.dat, keeping its inode, as `cp` restores a backup: whole records of
// other texts, as many as the journal holds whole.
std::string restoredOver(const std::string& journal) {
    std::string other = journal.substr(0, journal.size() - journal.size() % kLength);
    for (size_t at = 0; at < other.size(); at += kLength)
        other.replace(at + 55, 40, "A day restored from a backup, not this  ");
    return other;
}

// Each byte as one of the journals has it, or zero where a write may have grown the file first: what a
// write cut at any byte leaves, with no sector torn.
bool bytewiseFrom(const std::string& found, const std::vector<std::string>& journals) {
    for (size_t i = 0; i < found.size(); ++i) {
        bool known = found[i] == '\0';
        for (const std::string& j : journals) known = known || (i < j.size() && j[i] == found[i]);
        if (!known) return false;
    }
    return true;
}

class PowerCutOfACommand : public testing::TestWithParam<Command> {
protected:
    // Runs the command with the power cut before call `cutAt`, and judges every disk it can leave. Gives
    // back the number of calls the command made.
    int cutAndStart(int cutAt, int calls) {
        const Command& c = GetParam();
        MemoryFolder live;
        writeBytes(journalPath(live.path()), c.journal);
        if (!c.password.empty()) writeBytes(live.file(store::kPasswordName), c.password);
        struct State {
            std::string fate;
            std::string how;
            PowerCut::Disk disk;
        };
        std::vector<State> disks;
        int made = 0;
        {
            PowerCut cut(live.path(), cutAt);
            c.run(live.path());
            cut.takePicture();
            made = cut.calls();
            for (const auto& [fate, name, choice] : PowerCut::fates(static_cast<unsigned>(cutAt))) {
                for (size_t names = 0; names <= cut.unflushedNameChanges(); ++names) {
                    disks.push_back({fate,
                                     name + ", " + std::to_string(names) + " of " +
                                         std::to_string(cut.unflushedNameChanges()) + " name changes kept",
                                     cut.disk(choice, names)});
                }
            }
        }
        if (cutAt == 0) return made;
        std::vector<std::string> journals = c.journals;
        journals.push_back(c.journal);
        PowerCutTable& table = PowerCutTable::shared();
        for (const auto& [fate, how, files] : disks) {
            SCOPED_TRACE(how);
            // A state seen before is judged once; but after the command's end every state must be the new.
            const bool first = table.firstTime(c.name, fate, files);
            const bool completed = cutAt > calls;
            if (!first && !completed) continue;
            {
                const testing_support::PowerBack back(files, live.path());
                startUp(live.path());
            }
            const std::string found = readBytes(journalPath(live.path()));
            const std::string password = testing_support::fileExists(live.file(store::kPasswordName))
                                             ? readBytes(live.file(store::kPasswordName))
                                             : std::string();
            const bool passwordOld = password == c.password;
            const bool passwordNew = password == c.newPassword;
            const bool isOld = found == c.journal && passwordOld;
            const bool isNew =
                std::find(c.journals.begin(), c.journals.end(), found) != c.journals.end() && passwordNew;
            const bool isMixed =
                !c.wholeJournal && recordsFrom(found, journals) && (passwordOld || passwordNew);
            if (completed) {
                EXPECT_EQ(found, c.journals.front()) << "the journal the command made is not on the disk";
                EXPECT_EQ(password, c.newPassword) << "the password the command set is not on the disk";
            }
            using Outcome = PowerCutTable::Outcome;
            const Outcome outcome = isOld     ? Outcome::Old
                                    : isNew   ? Outcome::New
                                    : isMixed ? Outcome::Mixed
                                              : Outcome::Neither;
            if (!first) continue;
            table.count(c.name, fate, outcome);
            if (outcome == Outcome::Neither && firstNeither_.empty())
                firstNeither_ = "before call " + std::to_string(cutAt) + ", " + how + ": entries.dat of " +
                                std::to_string(found.size()) + " bytes, password.dat of " +
                                std::to_string(password.size());
            if (fate == "garbage") expectStaleLeftAlone(files, live.path(), journals, how);
        }
        return made;
    }

    // The same disk, but entries.dat changed after the machine started again, by a program that knows
    // nothing of the redo file (its bytes as the cut left them, or another journal copied over it): the
    // start must leave it exactly as it finds it, whatever the redo record says.
    // Bytes that are old or new throughout are what a kill leaves as well, with no power cut, and are
    // finished whenever they are found; only a journal with other bytes in it is taken as changed here.
    void expectStaleLeftAlone(const PowerCut::Disk& cut, const std::string& folder,
                              const std::vector<std::string>& journals, const std::string& how) {
        if (cut.count(store::kRedoName) == 0 || cut.count(store::kJournalName) == 0) return;
        const std::string journal = cut.find(store::kJournalName)->second;
        std::vector<std::pair<const char*, PowerCut::Disk>> changes;
        if (!bytewiseFrom(journal, journals)) changes.emplace_back("changed after the start", cut);
        PowerCut::Disk restored = cut;
        restored[store::kJournalName] = restoredOver(journal);
        changes.emplace_back("another journal copied over it", restored);
        for (const auto& [kind, disk] : changes) {
            if (!PowerCutTable::shared().firstTimeStale(GetParam().name, kind, disk)) continue;
            {
                const testing_support::PowerBack back(disk, folder,
                                                      testing_support::PowerBack::Start::BeforeTheFiles);
                startUp(folder);
            }
            // An entry added after the end of what was found loses nothing of it, and the redo record of
            // a New Entry cut before its first byte reached the journal cannot be told from one whose
            // journal was replaced by another of the very same length: that much is allowed.
            const std::string after = readBytes(journalPath(folder));
            const std::string& found = disk.find(store::kJournalName)->second;
            const bool left = after.compare(0, found.size(), found) == 0;
            PowerCutTable::shared().countStale(GetParam().name, kind, left);
            if (!left && firstWrittenOver_.empty()) firstWrittenOver_ = std::string(kind) + ", " + how;
        }
    }

    // The first state of each kind that failed, to name in the failure; every state is still counted.
    std::string firstNeither_;
    std::string firstWrittenOver_;
};

TEST_P(PowerCutOfACommand, LeavesTheOldOrTheNewAndAfterItsEndTheNew) {
    const int calls = cutAndStart(0, 0);
    ASSERT_GT(calls, 3);
    for (int cutAt = 1; cutAt <= calls + 1; ++cutAt) {
        SCOPED_TRACE("the power goes before call " + std::to_string(cutAt) + " of " + std::to_string(calls));
        cutAndStart(cutAt, calls);
    }
    EXPECT_EQ(PowerCutTable::shared().faults(GetParam().name), 0)
        << "states that came back neither old nor new, or stale journals written over; the first: "
        << firstNeither_ << firstWrittenOver_ << "\n"
        << PowerCutTable::shared().print();
}

const std::string kLater = passwordBytes("Lynx") + passwordBytes("Heron");

INSTANTIATE_TEST_SUITE_P(
    Commands, PowerCutOfACommand,
    testing::Values(
        Command{"Save",
                journalOf(3),
                passwordBytes("Ocelot"),
                {withRecord(journalOf(3), 2, version(2, 1))},
                passwordBytes("Ocelot"),
                false,
                [](const std::string& folder) {
                    store::EntryFile file = store::OpenEntryFile(journalPath(folder));
                    store::WriteEntryRecord(file, 2, recordOf(version(2, 1)));
                    store::CloseEntryFile(file);
                }},
        Command{"NewEntry",
                journalOf(3),
                "",
                {withRecord(journalOf(3), 4, version(4, 1))},
                "",
                false,
                [](const std::string& folder) {
                    store::EntryFile file = store::OpenEntryFile(journalPath(folder));
                    store::WriteEntryRecord(file, 4, recordOf(version(4, 1)));
                    store::CloseEntryFile(file);
                }},
        Command{"Delete",
                journalOf(4),
                "",
                {journalOf(4).erase(kLength, kLength)},
                "",
                true,
                [](const std::string& folder) {
                    store::EntryFile file = store::OpenEntryFile(journalPath(folder));
                    store::RetiredJournal retired = store::rebuildJournalWithout(file, folder, 4, 2);
                }},
        Command{
            "SetPassword",
            journalOf(2),
            passwordBytes("Ocelot") + kLater,
            {journalOf(2)},
            passwordBytes("Wombat") + kLater,
            true,
            [](const std::string& folder) { password::WritePasswordFile(folder, passwordRecord("Wombat")); }},
        Command{
            "FirstPassword",
            journalOf(2),
            "",
            {journalOf(2)},
            passwordBytes("Wombat"),
            true,
            [](const std::string& folder) { password::WritePasswordFile(folder, passwordRecord("Wombat")); }},
        // Life-Graph's write-backs: records 2, 4 and 6, then 1 and 3, as two blocks of one batch.
        Command{"LifeGraphBatch",
                journalOf(6),
                "",
                {journalOf(6, 1)},
                "",
                false,
                [](const std::string& folder) {
                    store::EntryFile file = store::OpenEntryFile(journalPath(folder));
                    std::vector<store::NumberedEntry> all;
                    for (int32_t n : {2, 4, 6, 1, 3, 5}) all.push_back({n, recordOf(version(n, 1))});
                    store::WriteEntryRecords(file, all);
                    store::CloseEntryFile(file);
                }},
        // A first Life-Graph pass: each unrated day is written back with the rating shown before it, one
        // sector of the record changing, through the batch as the pass feeds it.
        Command{"LifeGraphPass",
                daysRated(kUnrated),
                "",
                {daysRated(kCarried)},
                "",
                false,
                [](const std::string& folder) {
                    store::EntryFile file = store::OpenEntryFile(journalPath(folder));
                    store::EntryRecordBatch batch(file);
                    for (size_t i = 0; i < kCarried.size(); ++i) {
                        const auto n = static_cast<int32_t>(i + 1);
                        batch.add(n, recordOf(day(n, kCarried[i])));
                    }
                    batch.finish();
                    store::CloseEntryFile(file);
                }},
        // Two drafts of entry 2 in turn, the program then gone: the next start stores the newer.
        Command{"Draft",
                journalOf(3),
                "",
                {withRecord(journalOf(3), 2, version(2, 2)), withRecord(journalOf(3), 2, version(2, 1))},
                "",
                false,
                [](const std::string& folder) {
                    store::EntryFile file = store::OpenEntryFile(journalPath(folder));
                    store::EntryDraft draft;
                    draft.keep(file, 2, recordOf(version(2, 1)));
                    draft.keep(file, 2, recordOf(version(2, 2)));
                }}),
    [](const testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

}  // namespace
