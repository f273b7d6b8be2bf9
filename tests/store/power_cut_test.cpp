// The power-cut layer over every command that writes the journal's folder: Save, New Entry, Delete, Set
// Password, Life-Graph's batch of write-backs and the draft. The power goes before each call of the
// command in turn (and once after its last); every disk that cut can leave (unflushed pages dropped,
// kept or torn at 4 KiB, unflushed changes of names kept in their order up to any point) is then started
// as the program starts, and must hold every entry and the password as it was or as the command made
// it. A cut after the command returned must find all of it made: what the user was told is done stays.

#include <gtest/gtest.h>

#include <functional>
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

class PowerCutOfACommand : public testing::TestWithParam<Command> {
protected:
    // Runs the command with the power cut before call `cutAt`, and judges every disk it can leave. Gives
    // back the number of calls the command made.
    int cutAndStart(int cutAt, int calls) {
        const Command& c = GetParam();
        MemoryFolder live;
        writeBytes(journalPath(live.path()), c.journal);
        if (!c.password.empty()) writeBytes(live.file(store::kPasswordName), c.password);
        std::vector<std::pair<std::string, PowerCut::Disk>> disks;
        int made = 0;
        {
            PowerCut cut(live.path(), cutAt);
            c.run(live.path());
            cut.takePicture();
            made = cut.calls();
            for (const auto& [name, keep] : PowerCut::choices(static_cast<unsigned>(cutAt))) {
                for (size_t names = 0; names <= cut.unflushedNameChanges(); ++names) {
                    disks.emplace_back(name + ", " + std::to_string(names) + " of " +
                                           std::to_string(cut.unflushedNameChanges()) + " name changes kept",
                                       cut.disk(keep, names));
                }
            }
        }
        if (cutAt == 0) return made;
        const bool completed = cutAt > calls;
        std::vector<std::string> journals = c.journals;
        journals.push_back(c.journal);
        const std::string oldPassword = c.password;
        for (const auto& [how, files] : disks) {
            SCOPED_TRACE(how);
            PowerCut::materialize(files, live.path());
            // The start, in the program's order.
            EXPECT_NO_THROW({
                store::recoverJournal(live.path());
                store::replayRedo(live.path());
                store::recoverDraft(live.path());
            });
            const std::string found = readBytes(journalPath(live.path()));
            const std::string password = testing_support::fileExists(live.file(store::kPasswordName))
                                             ? readBytes(live.file(store::kPasswordName))
                                             : std::string();
            if (completed) {
                EXPECT_EQ(found, c.journals.front()) << "the journal the command made is not on the disk";
                EXPECT_EQ(password, c.newPassword) << "the password the command set is not on the disk";
            } else {
                if (c.wholeJournal) {
                    EXPECT_NE(std::find(journals.begin(), journals.end(), found), journals.end())
                        << "entries.dat of " << found.size() << " bytes is none of the journals";
                } else {
                    EXPECT_TRUE(recordsFrom(found, journals))
                        << "entries.dat of " << found.size() << " bytes holds a torn or stray record";
                }
                EXPECT_TRUE(password == oldPassword || password == c.newPassword)
                    << "password.dat of " << password.size() << " bytes is neither";
            }
            if (HasFailure()) break;
        }
        return made;
    }
};

TEST_P(PowerCutOfACommand, LeavesTheOldOrTheNewAndAfterItsEndTheNew) {
    const int calls = cutAndStart(0, 0);
    ASSERT_GT(calls, 3);
    for (int cutAt = 1; cutAt <= calls + 1 && !HasFailure(); ++cutAt) {
        SCOPED_TRACE("the power goes before call " + std::to_string(cutAt) + " of " + std::to_string(calls));
        cutAndStart(cutAt, calls);
    }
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
