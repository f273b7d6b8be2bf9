// A restore puts the journal and its password file back together or not at all: killed at every call it
// makes, failed at every call, or cut off by a power cut at every call with any of the unflushed changes
// of names on the disk, the next start finds the old pair or the restored pair, never one of each; and
// the daily backup cut off by a power cut never leaves a day's backup that is not whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "backup/backups.h"
#include "journal/journal.h"
#include "sealed/journal_header.h"
#include "sealed/sealed_record.h"
#include "store/pending_restore.h"
#include "store/store_error.h"
#include "tests/backup/backup_journals.h"
#include "tests/backup/folder_power_cut.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using backup_testing::exists;
using backup_testing::FolderPowerCut;
using backup_testing::journalOf;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;
namespace fs = std::filesystem;

// The password file of a folder, or "none".
std::string passwordOf(const std::string& folder) {
    const std::string path = folder + "/password.dat";
    return exists(path) ? readBytes(path) : "none";
}

// An encrypted journal of n entries, sealed under the least cost of the password's derivation.
std::string sealedJournalOf(int n, const std::string& seed) {
    const sealed::NewJournal made = sealed::createHeader("Lilac", sealed::KdfCost{1, 8192});
    std::string all(made.header.begin(), made.header.end());
    for (int i = 1; i <= n; ++i) {
        const std::vector<unsigned char> record =
            sealed::sealRecord(made.key, {"Day", "March 05, 2026", seed + " " + std::to_string(i), 3});
        all.append(record.begin(), record.end());
    }
    return all;
}

// The two ways round: a backup with a password restored over a journal without one, and a backup
// without one over a journal that has one since; and a restore that changes the kind of the journal,
// an encrypted backup over a plain journal and a plain one over an encrypted journal. The encrypted
// journal has no password file.
struct Pair {
    const char* name;
    const char* backupPassword;   // nullptr: none
    const char* currentPassword;  // nullptr: none
    bool backupSealed = false;
    bool currentSealed = false;
};
const Pair kPairs[] = {
    {"the backup has a password, the journal none", "Lilac               ", nullptr},
    {"the backup has no password, the journal one", nullptr, "Heather             "},
    {"an encrypted backup over a plain journal with a password", nullptr, "Heather             ", true,
     false},
    {"a plain backup with a password over an encrypted journal", "Lilac               ", nullptr, false,
     true},
};

const char* journalName(bool isSealed) { return isSealed ? "entries.sealed" : "entries.dat"; }

// A folder with a backup of 2026-03-01 and, since, another journal and password file (or none), with a
// draft beside it.
struct PairFolder {
    Pair pair;
    TempFolder folder;
    std::string backedUp;
    std::string current;

    explicit PairFolder(const Pair& p)
        : pair(p),
          backedUp(p.backupSealed ? sealedJournalOf(3, "backed up") : journalOf(3, "backed up")),
          current(p.currentSealed ? sealedJournalOf(4, "current") : journalOf(4, "current")) {
        writeBytes(folder.file(journalName(pair.backupSealed)), backedUp);
        if (pair.backupPassword) writeBytes(folder.file("password.dat"), pair.backupPassword);
        EXPECT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-01"), backup::BackupMade::Copied);
        fs::remove(folder.file(journalName(pair.backupSealed)));
        fs::remove(folder.file("password.dat"));
        writeBytes(folder.file(journalName(pair.currentSealed)), current);
        if (pair.currentPassword) writeBytes(folder.file("password.dat"), pair.currentPassword);
        writeBytes(folder.file(pair.currentSealed ? "entries.sealed-draft" : "entries.draft"),
                   "a draft of the current journal");
    }
    std::string restoredPassword() const { return pair.backupPassword ? pair.backupPassword : "none"; }
    std::string oldPassword() const { return pair.currentPassword ? pair.currentPassword : "none"; }
    backup::RestoreResult restore() const {
        return backup::restoreBackup(folder.path(), "2026-03-01", "2026-03-05").result;
    }
};

// What the next start finds in `folder`, once it holds the lock: the old pair (true) or the restored
// pair (false); anything else fails the test.
enum class Found { Old, Restored, Neither };
Found nextStartFinds(const PairFolder& setup, const std::string& folder) {
    journal::Journal next;
    EXPECT_TRUE(next.lock(folder));
    const bool plain = exists(folder + "/entries.dat"), isSealed = exists(folder + "/entries.sealed");
    EXPECT_FALSE(plain && isSealed) << "a plain journal beside an encrypted one";
    const std::string journal = readBytes(folder + "/" + journalName(isSealed));
    const std::string password = passwordOf(folder);
    EXPECT_FALSE(exists(folder + "/backups/restore.partial"));
    EXPECT_FALSE(exists(folder + "/backups/restore.ready"));
    if (isSealed == setup.pair.currentSealed && journal == setup.current && password == setup.oldPassword())
        return Found::Old;
    if (isSealed == setup.pair.backupSealed && journal == setup.backedUp &&
        password == setup.restoredPassword()) {
        EXPECT_FALSE(exists(folder + "/entries.draft") || exists(folder + "/entries.sealed-draft"))
            << "the old journal's draft stays beside the restored one";
        EXPECT_EQ(
            readBytes(folder + "/backups/2026-03-05-before-restore/" + journalName(setup.pair.currentSealed)),
            setup.current)
            << "the old journal is not kept";
        return Found::Restored;
    }
    ADD_FAILURE() << journalName(isSealed) << " of " << journal.size() << " bytes ("
                  << (journal == setup.current    ? "the old one"
                      : journal == setup.backedUp ? "the restored one"
                                                  : "neither")
                  << ") beside the password file \"" << password << "\"";
    return Found::Neither;
}

// How many calls of the store's table a whole restore of the pair makes.
int callsOfARestore(const Pair& pair) {
    PairFolder setup(pair);
    FolderPowerCut count(setup.folder.path(), 0);
    EXPECT_EQ(setup.restore(), backup::RestoreResult::Restored);
    return count.calls();
}

// Every call a restore makes, one after the other: the process killed right before it.
TEST(RestoreStep, AKillAtEveryCallLeavesTheOldPairOrTheRestoredOne) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        const int calls = callsOfARestore(pair);
        ASSERT_GT(calls, 30);
        int old = 0, restored = 0, decidedAtTheKill = 0;
        for (int k = 1; k <= calls + 1; ++k) {
            SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(calls));
            PairFolder setup(pair);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                FolderPowerCut kill(setup.folder.path(), k, FolderPowerCut::Stop::Kill);
                setup.restore();
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_EQ(k <= calls, WIFSIGNALED(status)) << "status " << status;
            if (exists(setup.folder.file("backups/restore.ready"))) ++decidedAtTheKill;
            const Found found = nextStartFinds(setup, setup.folder.path());
            old += found == Found::Old;
            restored += found == Found::Restored;
            ASSERT_EQ(setup.restore(), backup::RestoreResult::Restored);
            EXPECT_EQ(nextStartFinds(setup, setup.folder.path()), Found::Restored);
        }
        std::printf(
            "%s: of %d kills, %d left the old pair and %d the restored one; %d came between the "
            "decision and its end\n",
            pair.name, calls + 1, old, restored, decidedAtTheKill);
        EXPECT_GT(old, 0);
        EXPECT_GT(decidedAtTheKill, 2) << "no kill fell between the renames";
    }
}

// A power cut at every call of a restore, with every number of the unflushed changes of names on the
// disk.
TEST(RestoreStep, APowerCutAtEveryCallLeavesTheOldPairOrTheRestoredOne) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        const int calls = callsOfARestore(pair);
        int states = 0, old = 0, restored = 0;
        for (int k = 1; k <= calls + 1; ++k) {
            SCOPED_TRACE("cut at call " + std::to_string(k) + " of " + std::to_string(calls));
            PairFolder setup(pair);
            FolderPowerCut cut(setup.folder.path(), k);
            try {
                setup.restore();
            } catch (const store::StoreError&) {
            }
            cut.end();
            for (size_t kept = 0; kept < cut.disks(); ++kept) {
                SCOPED_TRACE("unflushed name changes kept: " + std::to_string(kept));
                TempFolder disk;
                cut.materialize(kept, disk.path());
                ++states;
                const Found found = nextStartFinds(setup, disk.path());
                old += found == Found::Old;
                restored += found == Found::Restored;
                ASSERT_NE(found, Found::Neither);
            }
        }
        std::printf("%s: %d power-cut states, %d the old pair, %d the restored one\n", pair.name, states, old,
                    restored);
        EXPECT_GT(old, 0);
        EXPECT_GT(restored, 0);
    }
}

// A backup without a password file, restored over a journal that has one since: the password file goes
// with the journal it belonged to, or the restored journal would open only with a password it never had.
TEST(RestoreStep, ABackupWithoutAPasswordTakesThePasswordFileAway) {
    PairFolder setup(kPairs[1]);
    ASSERT_EQ(setup.restore(), backup::RestoreResult::Restored);
    EXPECT_EQ(readBytes(setup.folder.file("entries.dat")), setup.backedUp);
    EXPECT_FALSE(exists(setup.folder.file("password.dat")));
    EXPECT_EQ(readBytes(setup.folder.file("backups/2026-03-05-before-restore/password.dat")),
              setup.pair.currentPassword);
}

// The day's backup cut by a power cut at every call, the journal changed since the day before (a copy)
// or not (a second name): every folder named as a day holds that day's journal whole, with its
// password file.
// The encrypted journal's backup the same, its entries.sealed alone.
TEST(DailyBackupStep, APowerCutAtEveryCallLeavesOnlyWholeBackups) {
    for (const auto& [changed, isSealed] : {std::pair{true, false}, {false, false}, {true, true}}) {
        SCOPED_TRACE(std::string(changed ? "a changed " : "an unchanged ") +
                     (isSealed ? "encrypted journal" : "journal"));
        const std::string first = isSealed ? sealedJournalOf(3, "first") : journalOf(3, "first");
        const std::string second = !changed   ? first
                                   : isSealed ? sealedJournalOf(5, "second")
                                              : journalOf(5, "second");
        const std::string name = journalName(isSealed);
        const std::string password = isSealed ? "none" : "Lilac               ";
        const auto prepare = [&](const TempFolder& folder) {
            writeBytes(folder.file(name), first);
            if (!isSealed) writeBytes(folder.file("password.dat"), password);
            EXPECT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-01"), backup::BackupMade::Copied);
            if (changed) {
                fs::remove(folder.file(name));
                writeBytes(folder.file(name), second);
            }
        };
        int calls = 0;
        {
            TempFolder folder;
            prepare(folder);
            FolderPowerCut count(folder.path(), 0);
            EXPECT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-02"),
                      changed ? backup::BackupMade::Copied : backup::BackupMade::Linked);
            calls = count.calls();
        }
        int states = 0, made = 0;
        for (int k = 1; k <= calls + 1; ++k) {
            SCOPED_TRACE("cut at call " + std::to_string(k) + " of " + std::to_string(calls));
            TempFolder folder;
            prepare(folder);
            FolderPowerCut cut(folder.path(), k);
            try {
                backup::makeDailyBackup(folder.path(), "2026-03-02");
            } catch (const store::StoreError&) {
            }
            cut.end();
            for (size_t kept = 0; kept < cut.disks(); ++kept) {
                SCOPED_TRACE("unflushed name changes kept: " + std::to_string(kept));
                TempFolder disk;
                cut.materialize(kept, disk.path());
                ++states;
                EXPECT_EQ(readBytes(disk.file(name)), second);
                EXPECT_EQ(readBytes(disk.file("backups/2026-03-01/" + name)), first);
                const std::string day = disk.file("backups/2026-03-02");
                if (exists(day)) {
                    ++made;
                    EXPECT_TRUE(exists(day + "/" + name) && readBytes(day + "/" + name) == second)
                        << "a day's backup that is not the journal";
                    EXPECT_EQ(passwordOf(day), password) << "a day's backup without its password file, or "
                                                            "an encrypted journal's with one";
                    EXPECT_FALSE(exists(day + "/" + journalName(!isSealed)));
                }
                // The next start's backup is whole whatever the cut left.
                EXPECT_NE(backup::makeDailyBackup(disk.path(), "2026-03-02"),
                          backup::BackupMade::JournalOpen);
                EXPECT_EQ(readBytes(day + "/" + name), second);
            }
        }
        std::printf("%s%s: %d power-cut states of the daily backup, %d with the day's backup\n",
                    changed ? "changed" : "unchanged", isSealed ? ", encrypted" : "", states, made);
        EXPECT_GT(made, 0);
    }
}

}  // namespace
