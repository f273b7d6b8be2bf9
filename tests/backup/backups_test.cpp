// The day's backup and the restore of one: a backup of the journal left by a power cut holds whole
// records; a restore cut at every call of the system-call table, or killed at any moment, leaves the old
// journal or the restored one, never a mix, and once the restored one stands the old one is kept; names
// planted where the backups lie are refused and never followed.
#include "backup/backups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "journal/journal.h"
#include "store/entry_file.h"
#include "store/journal_lock.h"
#include "store/store_error.h"
#include "store/sys_calls.h"
#include "tests/backup/backup_journals.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_harness.h"
#include "tests/support/temp_folder.h"

namespace {

using backup_testing::exists;
using backup_testing::journalOf;
using testing_support::readBytes;
using testing_support::ScopedSysCalls;
using testing_support::TempFolder;
using testing_support::writeBytes;
namespace fs = std::filesystem;

// Every backup folder's entries.dat that holds `bytes`.
int backupsHolding(const TempFolder& folder, const std::string& bytes) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(folder.file("backups"))) {
        const std::string copy = entry.path().string() + "/entries.dat";
        if (entry.is_directory() && !entry.is_symlink() && fs::exists(copy) && readBytes(copy) == bytes)
            ++found;
    }
    return found;
}

std::string nameOfFd(int fd) {
    std::error_code ignored;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).filename().string();
}

// The journal a power cut in the middle of a Save of entry 3 of 3 leaves in `journalFolder`: a whole redo
// record beside a journal whose record 3 is new in its first 4672 bytes and old after them. Gives the
// journal as the Save makes it.
std::string leaveTornSave(const std::string& journalFolder) {
    const std::string path = journalFolder + "/entries.dat";
    const std::string old = journalOf(3, "as it was");
    const std::string saved = old.substr(0, 2 * 6057) + journalOf(3, "saved").substr(2 * 6057);
    writeBytes(path, old);
    {
        store::EntryFile journal = store::OpenEntryFile(path);
        ScopedSysCalls restore;
        // The write into the journal itself never happens: the redo record stays, whole.
        store::sysCalls().pwrite = [](int fd, const void* b, size_t c, off_t o) -> ssize_t {
            if (nameOfFd(fd) == "entries.dat") {
                errno = EIO;
                return -1;
            }
            return store::realSysCalls().pwrite(fd, b, c, o);
        };
        store::EntryBytes bytes;
        std::copy(saved.begin() + 2 * 6057, saved.end(), bytes.begin());
        EXPECT_THROW(store::WriteEntryRecord(journal, 3, store::decodeEntryRecord(bytes)), store::StoreError);
    }
    EXPECT_TRUE(fs::exists(journalFolder + "/entries.redo"));
    std::string torn = old;
    std::copy(saved.begin() + 2 * 6057, saved.begin() + 2 * 6057 + 4672, torn.begin() + 2 * 6057);
    writeBytes(path, torn);
    return saved;
}

TEST(DailyBackup, AJournalLeftByAPowerCutIsBackedUpWhole) {
    TempFolder folder;
    const std::string saved = leaveTornSave(folder.path());

    EXPECT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-05"), backup::BackupMade::Copied);
    EXPECT_EQ(readBytes(folder.file("backups/2026-03-05/entries.dat")), saved);
    EXPECT_EQ(readBytes(folder.file("entries.dat")), saved);
    EXPECT_FALSE(exists(folder.file("entries.redo")));
    EXPECT_FALSE(exists(folder.file("backups/2026-03-05/entries.redo")));
}

// The same power cut, and the launcher as the desktop starts it: its backup is the one above.
TEST(DailyBackup, TheLauncherBacksUpAfterTheReplay) {
    TempFolder home;
    const std::string journal = home.file("data/wendle-journal");
    fs::create_directories(journal);
    const std::string saved = leaveTornSave(journal);

    const std::string command =
        "env -i PATH=\"$PATH\" HOME=" + home.path() + " XDG_DATA_HOME=" + home.file("data") +
        " DISPLAY=:99 STUB_RECORD=" + home.file("record") + " WENDLE_JOURNAL_TODAY=2026-03-05 sh " +
        std::string(WENDLE_LAUNCHER_WITH_STUB);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(home.file("record"))) << "the program was not started";
    EXPECT_EQ(readBytes(journal + "/backups/2026-03-05/entries.dat"), saved);
}

// A backup the launcher could not finish is refused by name and leaves nothing outside the folder.
TEST(DailyBackup, PlantedNamesAreRefusedAndNotFollowed) {
    alarm(30);
    struct Case {
        const char* name;
        const char* planted;  // a link to the outside folder, or a pipe
        bool pipe;
        const char* names;
    } const cases[] = {
        {"backups folder", "backups", false, "backups: it is a symbolic link, not a folder"},
        {"the day's folder", "backups/2026-03-05", false,
         "backups/2026-03-05: it is a symbolic link, not a folder"},
        {"the day's partial copy", "backups/2026-03-05.partial", false, nullptr},
        {"password file a pipe", "password.dat", true, "password.dat: it is a named pipe, not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder, outside;
        writeBytes(outside.file("entries.dat"), "outside");
        const std::string journal = journalOf(2, "kept");
        writeBytes(folder.file("entries.dat"), journal);
        fs::create_directories(folder.file("backups"));
        const std::string at = folder.file(c.planted);
        if (std::string(c.planted) == "backups") fs::remove(at);
        if (c.pipe) {
            ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
        } else {
            fs::create_directory_symlink(outside.path(), at);
        }
        try {
            const backup::BackupMade made = backup::makeDailyBackup(folder.path(), "2026-03-05");
            EXPECT_EQ(c.names, nullptr) << "no error";
            EXPECT_EQ(made, backup::BackupMade::Copied);
            EXPECT_EQ(readBytes(folder.file("backups/2026-03-05/entries.dat")), journal);
        } catch (const store::StoreError& error) {
            ASSERT_NE(c.names, nullptr) << error.what();
            EXPECT_NE(std::string(error.what()).find(folder.file(c.names)), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(readBytes(folder.file("entries.dat")), journal);
        EXPECT_EQ(fs::directory_iterator(outside.path())->path().filename(), "entries.dat");
        EXPECT_EQ(readBytes(outside.file("entries.dat")), "outside");
        EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
    }
    alarm(0);
}

// The program holds the journal from before its password to its end, and writes it while it runs: a
// copy taken then could hold a record half written. The backup is not taken under it.
TEST(DailyBackup, IsNotTakenWhileTheProgramHoldsTheJournal) {
    TempFolder folder;
    const std::string journal = journalOf(3, "held");
    writeBytes(folder.file("entries.dat"), journal);
    journal::Journal program;
    ASSERT_TRUE(program.lock(folder.path()));
    program.open();
    EXPECT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-05"), backup::BackupMade::JournalOpen);
    EXPECT_FALSE(exists(folder.file("backups/2026-03-05")));
    EXPECT_FALSE(exists(folder.file("backups/2026-03-05.partial")));
    EXPECT_EQ(readBytes(folder.file("entries.dat")), journal);
}

// The copy runs beside the program: the program's load, started while the copy is under way, waits for
// it (and puts up the busy cursor first), and takes the journal only once the day's backup is whole. A
// journal held by another program is refused at once, backups/ there or not.
TEST(DailyBackup, TheProgramWaitsForTheCopyAndForNoOtherProgram) {
    alarm(30);
    TempFolder folder;
    const std::string journal = journalOf(40, "beside");
    writeBytes(folder.file("entries.dat"), journal);
    std::promise<void> waiting;
    std::thread program;
    bool locked = false, whole = false;
    const auto goBeside = [&] {
        program = std::thread([&] {
            journal::Journal load;
            locked = load.lock(folder.path(), [&] { waiting.set_value(); });
            whole = readBytes(folder.file("backups/2026-03-05/entries.dat")) == journal;
        });
        // The copy starts only once the program waits for it.
        waiting.get_future().wait();
    };
    EXPECT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-05", goBeside), backup::BackupMade::Copied);
    program.join();
    EXPECT_TRUE(locked);
    EXPECT_TRUE(whole) << "the program took the journal before its backup was whole";

    store::JournalLock other;
    ASSERT_TRUE(other.tryLock(folder.path()));
    journal::Journal second;
    bool waited = false;
    EXPECT_FALSE(second.lock(folder.path(), [&] { waited = true; }));
    EXPECT_FALSE(waited) << "a journal held by another program was waited for";
    alarm(0);
}

// A journal changed in place and given back its time of last change, as a copy tool or an editor that
// keeps times does: the same file, length and mtime, and only the ctime tells. It is copied again, not
// taken for the unchanged journal of the day before.
TEST(DailyBackup, AJournalChangedWithItsTimeSetBackIsCopiedAgain) {
    TempFolder folder;
    const std::string path = folder.file("entries.dat");
    std::string journal = journalOf(3, "stamped");
    writeBytes(path, journal);
    ASSERT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-01"), backup::BackupMade::Copied);
    struct stat stamped {};
    ASSERT_EQ(stat(path.c_str(), &stamped), 0);
    journal[100] = 'X';
    // The file system's clock moves in ticks: the change is made again until its ctime is another.
    struct stat changed {};
    do {
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "X", 1, 100), 1);
        const struct timespec times[2] = {stamped.st_atim, stamped.st_mtim};
        ASSERT_EQ(futimens(fd, times), 0);
        close(fd);
        ASSERT_EQ(stat(path.c_str(), &changed), 0);
        if (changed.st_ctim.tv_sec == stamped.st_ctim.tv_sec &&
            changed.st_ctim.tv_nsec == stamped.st_ctim.tv_nsec)
            usleep(1000);
    } while (changed.st_ctim.tv_sec == stamped.st_ctim.tv_sec &&
             changed.st_ctim.tv_nsec == stamped.st_ctim.tv_nsec);
    ASSERT_EQ(changed.st_ino, stamped.st_ino);
    ASSERT_EQ(changed.st_size, stamped.st_size);
    ASSERT_EQ(changed.st_mtim.tv_nsec, stamped.st_mtim.tv_nsec);

    EXPECT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-02"), backup::BackupMade::Copied);
    EXPECT_EQ(readBytes(folder.file("backups/2026-03-02/entries.dat")), journal);
    EXPECT_NE(readBytes(folder.file("backups/2026-03-01/entries.dat")), journal);
}

// --- Restore --------------------------------------------------------------------------------------------

// A folder with a backup of a 3-entry journal with a password, and then a 5-entry journal without one,
// its draft beside it.
struct RestoreSetup {
    TempFolder folder;
    std::string backedUp;
    std::string current;

    explicit RestoreSetup(int records = 5) {
        backedUp = journalOf(3, "backed up");
        current = journalOf(records, "current");
        writeBytes(folder.file("entries.dat"), backedUp);
        writeBytes(folder.file("password.dat"), "Lilac               ");
        EXPECT_EQ(backup::makeDailyBackup(folder.path(), "2026-03-01"), backup::BackupMade::Copied);
        fs::remove(folder.file("entries.dat"));
        writeBytes(folder.file("entries.dat"), current);
        fs::remove(folder.file("password.dat"));
        writeBytes(folder.file("entries.draft"), "a draft of the current journal");
    }

    std::string journal() const { return readBytes(folder.file("entries.dat")); }

    // The journal is the old one or the restored one, and where it is the restored one the old one is
    // kept; the backup restored from is as it was.
    void expectOneOrTheOther() const {
        const std::string now = journal();
        EXPECT_TRUE(now == current || now == backedUp)
            << "entries.dat of " << now.size() << " bytes is neither";
        if (now == backedUp) {
            EXPECT_GE(backupsHolding(folder, current), 1) << "the old journal is not kept";
        }
        EXPECT_EQ(readBytes(folder.file("backups/2026-03-01/entries.dat")), backedUp);
        EXPECT_FALSE(exists(folder.file("entries.redo")));
    }

    void expectRestored() const {
        EXPECT_EQ(journal(), backedUp);
        EXPECT_EQ(readBytes(folder.file("password.dat")), "Lilac               ");
        EXPECT_FALSE(exists(folder.file("entries.draft")));
        EXPECT_GE(backupsHolding(folder, current), 1);
    }
};

TEST(Restore, PutsTheBackupInPlaceAndKeepsTheJournalAsItWas) {
    RestoreSetup setup;
    const backup::RestoreOutcome outcome =
        backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05");
    ASSERT_EQ(outcome.result, backup::RestoreResult::Restored);
    EXPECT_EQ(outcome.entryCount, 3);
    EXPECT_EQ(outcome.keptAs, "2026-03-05-before-restore");
    setup.expectRestored();
    const std::string kept = setup.folder.file("backups/2026-03-05-before-restore/");
    EXPECT_EQ(readBytes(kept + "entries.dat"), setup.current);
    EXPECT_EQ(readBytes(kept + "entries.draft"), "a draft of the current journal");
    EXPECT_FALSE(exists(kept + "password.dat"));
    EXPECT_FALSE(exists(setup.folder.file("backups/restore.partial")));
    struct stat info {};
    ASSERT_EQ(stat(setup.folder.file("entries.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_nlink, 1u) << "the journal shares its file with a backup";
}

// A day whose journal had not changed shares its entries.dat with the day before: that file has two
// names, and is still listed and restored as any other backup.
TEST(Restore, ABackupThatSharesItsFileWithTheDayBeforeIsListedAndRestored) {
    RestoreSetup setup;
    fs::remove(setup.folder.file("entries.dat"));
    writeBytes(setup.folder.file("entries.dat"), setup.backedUp);
    EXPECT_EQ(backup::makeDailyBackup(setup.folder.path(), "2026-03-02"), backup::BackupMade::Copied);
    EXPECT_EQ(backup::makeDailyBackup(setup.folder.path(), "2026-03-03"), backup::BackupMade::Linked);
    struct stat info {};
    ASSERT_EQ(stat(setup.folder.file("backups/2026-03-03/entries.dat").c_str(), &info), 0);
    ASSERT_EQ(info.st_nlink, 2u);
    const std::vector<backup::BackupInfo> listed = backup::listBackups(setup.folder.path());
    ASSERT_EQ(listed.size(), 3u);
    for (const backup::BackupInfo& backup : listed) {
        EXPECT_EQ(backup.problem, "") << backup.name;
        EXPECT_EQ(backup.entryCount, 3) << backup.name;
    }
    writeBytes(setup.folder.file("entries.dat"), setup.current);
    ASSERT_EQ(backup::restoreBackup(setup.folder.path(), "2026-03-03", "2026-03-05").result,
              backup::RestoreResult::Restored);
    EXPECT_EQ(setup.journal(), setup.backedUp);
    ASSERT_EQ(stat(setup.folder.file("entries.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u) << "the journal shares its file with a backup";
}

TEST(Restore, IsRefusedWhileTheJournalIsOpenOrTheBackupIsDamaged) {
    struct Case {
        const char* name;
        std::string damage;  // bytes put after the backup's last record; "" holds the folder instead
        int16_t rating;      // a rating put into the backup's entry 2, or 0
        backup::RestoreResult result;
        const char* problem;
    } const cases[] = {
        {"open", "", 0, backup::RestoreResult::JournalOpen, ""},
        {"a tail", "torn", 0, backup::RestoreResult::DamagedBackup, "not counted as an entry"},
        {"a part record", std::string(4000, 'x'), 0, backup::RestoreResult::DamagedBackup,
         "held only in part"},
        {"a rating off the scale", "", 9, backup::RestoreResult::DamagedBackup, "rating 9 is outside 0 to 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreSetup setup;
        const std::string backup = setup.folder.file("backups/2026-03-01/entries.dat");
        std::string bytes = readBytes(backup);
        if (c.rating != 0) bytes[6057 + 6055] = static_cast<char>(c.rating);
        bytes += c.damage;
        // Written in place of the file, which may be shared with another day.
        fs::remove(backup);
        writeBytes(backup, bytes);
        store::JournalLock program;
        if (c.result == backup::RestoreResult::JournalOpen) {
            ASSERT_TRUE(program.tryLock(setup.folder.path()));
        }
        const backup::RestoreOutcome outcome =
            backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05");
        EXPECT_EQ(outcome.result, c.result);
        if (*c.problem) {
            ASSERT_FALSE(outcome.problems.empty());
            EXPECT_NE(outcome.problems[0].find(c.problem), std::string::npos) << outcome.problems[0];
        }
        EXPECT_EQ(setup.journal(), setup.current);
        EXPECT_TRUE(exists(setup.folder.file("entries.draft")));
        EXPECT_FALSE(exists(setup.folder.file("backups/2026-03-05-before-restore")));
    }
}

// A backup of nothing but zero bytes is what a disk leaves of a file whose writes never reached it; it
// would put blank entries in the journal's place. It is refused until the person says so.
TEST(Restore, ABackupOfNothingButZeroBytesTakesThePersonsWord) {
    RestoreSetup setup;
    const std::string backup = setup.folder.file("backups/2026-03-01/entries.dat");
    fs::remove(backup);
    writeBytes(backup, std::string(3 * 6057, '\0'));
    const backup::RestoreOutcome refused =
        backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05");
    EXPECT_EQ(refused.result, backup::RestoreResult::OnlyZeroBytes);
    EXPECT_EQ(refused.entryCount, 3);
    EXPECT_EQ(setup.journal(), setup.current);
    EXPECT_TRUE(exists(setup.folder.file("entries.draft")));
    EXPECT_FALSE(exists(setup.folder.file("backups/2026-03-05-before-restore")));

    EXPECT_EQ(
        backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05", backup::ZeroBytes::Allowed)
            .result,
        backup::RestoreResult::Restored);
    EXPECT_EQ(setup.journal(), std::string(3 * 6057, '\0'));
    EXPECT_EQ(readBytes(setup.folder.file("backups/2026-03-05-before-restore/entries.dat")), setup.current);
}

TEST(Restore, ABackupFolderThatIsALinkIsRefusedAndNotFollowed) {
    RestoreSetup setup;
    TempFolder outside;
    writeBytes(outside.file("entries.dat"), journalOf(2, "outside"));
    fs::create_directory_symlink(outside.path(), setup.folder.file("backups/2026-03-02"));
    EXPECT_THROW(backup::restoreBackup(setup.folder.path(), "2026-03-02", "2026-03-05"), store::StoreError);
    EXPECT_EQ(setup.journal(), setup.current);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
    for (const char* name : {"../2026-03-01", "2026-03-01/..", "", "latest"}) {
        EXPECT_EQ(backup::restoreBackup(setup.folder.path(), name, "2026-03-05").result,
                  backup::RestoreResult::NoSuchBackup)
            << name;
    }
}

// A failure at every call a restore makes, one at a time; then the restore run again finishes the work.
TEST(Restore, ACutAtEveryCallLeavesTheOldJournalOrTheRestoredOne) {
    int calls = 0;
    {
        RestoreSetup setup;
        testing_support::FailNthCall count(0);
        ASSERT_EQ(backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05").result,
                  backup::RestoreResult::Restored);
        calls = count.calls();
    }
    ASSERT_GT(calls, 20);
    int restoredAtTheCut = 0;
    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls));
        RestoreSetup setup;
        {
            testing_support::FailNthCall fail(k);
            try {
                backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05");
            } catch (const store::StoreError&) {
            }
            EXPECT_TRUE(fail.hasFailed());
        }
        setup.expectOneOrTheOther();
        if (setup.journal() == setup.backedUp) ++restoredAtTheCut;
        ASSERT_EQ(backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05").result,
                  backup::RestoreResult::Restored);
        setup.expectRestored();
    }
    // The last calls come after the rename: those cuts leave the restored journal.
    EXPECT_GT(restoredAtTheCut, 0);
    EXPECT_LT(restoredAtTheCut, calls);
}

// Real kills at random moments of a restore of a larger journal.
TEST(Restore, AKillAtAnyMomentLeavesTheOldJournalOrTheRestoredOne) {
    constexpr int kTrials = 40;
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> delay(0, 8000);
    int killed = 0;
    int partialLeft = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        RestoreSetup setup(300);
        const testing_support::ChildEnd end = testing_support::runAndKill(
            [&] { backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05"); }, delay(random));
        ASSERT_NE(end, testing_support::ChildEnd::Failed);
        if (end == testing_support::ChildEnd::Killed) ++killed;
        // A copy under way: the journal kept before the restore, or the restored one, still partial.
        for (const auto& item : fs::directory_iterator(setup.folder.file("backups"))) {
            if (item.path().extension() == ".partial") {
                ++partialLeft;
                break;
            }
        }
        setup.expectOneOrTheOther();
        ASSERT_EQ(backup::restoreBackup(setup.folder.path(), "2026-03-01", "2026-03-05").result,
                  backup::RestoreResult::Restored);
        setup.expectRestored();
    }
    std::printf("%d of %d restores were killed before they finished\n", killed, kTrials);
    testing_support::expectKillsLandedMidWrite(partialLeft, kTrials, kTrials / 10, "a partial copy left");
}

}  // namespace
