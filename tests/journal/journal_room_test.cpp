// The journal room on its own, with no window: which steps of the start each caller's steps run, and the
// passes over a journal large enough to be searched in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "journal/journal.h"
#include "journal/start_up.h"
#include "matcher/wildcard_match.h"
#include "store/fixed_text.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::fileExists;
using testing_support::journalBytes;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

store::EntryRecord entryWith(const std::string& text, int16_t rating = 0) {
    store::EntryRecord record;
    store::putFixedText(record.EntryText, text);
    record.Rating = rating;
    return record;
}

// A folder whose journal of two entries has a draft over entry 2 left by a run that ended without storing.
void leaveDraft(const TempFolder& folder) {
    writeBytes(folder.file("entries.dat"),
               journalBytes({recordBytes("", "", "one", 3), recordBytes("", "", "two", 3)}));
    journal::Journal journal;
    ASSERT_TRUE(journal.lock(folder.path()));
    EXPECT_FALSE(journal.open());
    journal.keepDraft(2, entryWith("two, and what was typed", 3));
}

// The backup helper's steps leave the draft for the program's start, which tells the person; looking only
// changes nothing; the program's start stores it.
TEST(StartUp, EachCallerRunsItsOwnSteps) {
    struct Case {
        const char* name;
        journal::StartSteps steps;
        bool draftStored;
    };
    for (const Case& c : {Case{"look only", journal::StartSteps::LookOnly, false},
                          Case{"whole records", journal::StartSteps::WholeRecords, false},
                          Case{"everything", journal::StartSteps::Everything, true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        leaveDraft(folder);
        const std::string journalBefore = readBytes(folder.file("entries.dat"));
        const std::string draftBefore = readBytes(folder.file("entries.draft"));

        const journal::StartReport report = journal::startUp(folder.path(), c.steps);

        EXPECT_EQ(report.draft.outcome == store::RecoveredDraft::Outcome::Stored, c.draftStored);
        EXPECT_EQ(fileExists(folder.file("entries.draft")), !c.draftStored);
        if (c.draftStored) {
            EXPECT_EQ(readBytes(folder.file("entries.dat")),
                      journalBytes({recordBytes("", "", "one", 3),
                                    recordBytes("", "", "two, and what was typed", 3)}));
        } else {
            EXPECT_EQ(readBytes(folder.file("entries.dat")), journalBefore);
            EXPECT_EQ(readBytes(folder.file("entries.draft")), draftBefore);
        }
    }
}

// The draft is written on a thread of its own; a store of the same entry asked for while a draft is on
// its way waits for it and then empties it, so no older draft lands over the stored text. Here the draft
// reads the record it is taken over only once the journal has been written, or after a fifth of a second: a
// store that did not wait would be read as the draft's base, and the older words would come back over
// it at the next start.
std::thread::id gMainThread;
std::atomic<bool> gDraftReading{false};
std::atomic<bool> gJournalWritten{false};

TEST(JournalRoom, AStoreIsNeverOvertakenByAnOlderDraft) {
    TempFolder folder;
    writeBytes(folder.file("entries.dat"),
               journalBytes({recordBytes("", "", "one", 3), recordBytes("", "", "two", 3)}));
    gMainThread = std::this_thread::get_id();
    {
        testing_support::ScopedSysCalls restore;
        store::sysCalls().pread = [](int fd, void* buffer, size_t count, off_t offset) {
            if (std::this_thread::get_id() != gMainThread) {
                gDraftReading = true;
                for (int i = 0; i < 200 && !gJournalWritten; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return store::realSysCalls().pread(fd, buffer, count, offset);
        };
        store::sysCalls().pwrite = [](int fd, const void* buffer, size_t count, off_t offset) {
            const ssize_t written = store::realSysCalls().pwrite(fd, buffer, count, offset);
            std::error_code ignored;
            if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).filename() ==
                "entries.dat")
                gJournalWritten = true;
            return written;
        };
        journal::Journal journal;
        ASSERT_TRUE(journal.lock(folder.path()));
        EXPECT_FALSE(journal.open());
        journal.keepDraft(2, entryWith("two, and what was typed", 3));
        while (!gDraftReading) std::this_thread::yield();
        journal.store(2, entryWith("two, and what was typed, and saved", 3));
        journal.clearDraft();
    }  // gone without a normal end, as a kill would leave it
    const std::string stored = journalBytes(
        {recordBytes("", "", "one", 3), recordBytes("", "", "two, and what was typed, and saved", 3)});
    EXPECT_EQ(readBytes(folder.file("entries.dat")), stored);
    journal::Journal next;
    ASSERT_TRUE(next.lock(folder.path()));
    EXPECT_FALSE(next.open());
    EXPECT_EQ(readBytes(folder.file("entries.dat")), stored);
}

// A deletion cut off after removing the journal left only its copy: looking tells of it and leaves it,
// every other start takes the copy as the journal.
TEST(StartUp, TakesTheCopyOfACutDeletionUnlessLookingOnly) {
    for (const journal::StartSteps steps :
         {journal::StartSteps::LookOnly, journal::StartSteps::WholeRecords}) {
        TempFolder folder;
        const std::string copy = journalBytes({recordBytes("Monday", "March 04, 1996", "kept", 4)});
        writeBytes(folder.file("entries.tmp"), copy);

        const journal::StartReport report = journal::startUp(folder.path(), steps);

        EXPECT_TRUE(report.journalFromScratch);
        const bool looking = steps == journal::StartSteps::LookOnly;
        EXPECT_EQ(fileExists(folder.file("entries.tmp")), looking);
        EXPECT_EQ(fileExists(folder.file("entries.dat")), !looking);
        if (!looking) {
            EXPECT_EQ(readBytes(folder.file("entries.dat")), copy);
        }
    }
}

TEST(JournalRoom, LockIsHeldByOneJournalAtATime) {
    TempFolder folder;
    journal::Journal first;
    journal::Journal second;
    EXPECT_TRUE(first.lock(folder.path()));
    EXPECT_FALSE(second.lock(folder.path()));
}

// Enough entries for the search to run in two halves, the matches in the later one only; the
// search on and back from an entry finds the nearest; a deletion closes the gap.
TEST(JournalRoom, PassesFindTheNearestMatchAcrossBothHalves) {
    TempFolder folder;
    constexpr int32_t kEntries = 2000;
    std::string bytes;
    for (int32_t n = 1; n < kEntries; ++n)
        bytes += recordBytes("", "", n == 1500 ? "a rainbow over the hill" : "rain again", 2);
    writeBytes(folder.file("entries.dat"), bytes);
    journal::Journal journal;
    ASSERT_TRUE(journal.lock(folder.path()));
    journal.open();
    EXPECT_EQ(journal.append(entryWith("the rainbow again", 2)), kEntries);
    const auto pattern = matcher::compileWildcard("*RAINBOW*");
    ASSERT_TRUE(pattern);

    EXPECT_EQ(journal.findFirst(*pattern), 1500);
    EXPECT_EQ(journal.findFrom(*pattern, 1500, 1), kEntries);
    EXPECT_EQ(journal.findFrom(*pattern, kEntries, 1), 0);
    EXPECT_EQ(journal.findFrom(*pattern, kEntries, -1), 1500);
    EXPECT_EQ(journal.findFrom(*pattern, 1500, -1), 0);

    journal.remove(1500);
    EXPECT_EQ(journal.entryCount(), kEntries - 1);
    EXPECT_EQ(journal.findFirst(*pattern), kEntries - 1);
}

// A journal large enough for eight parts: whatever the number of threads, the search finds the first
// match, in whichever part it lies, and a match in a later part never beats one in an earlier part.
TEST(JournalRoom, SearchInPartsFindsTheFirstMatch) {
    constexpr int32_t kEntries = 6000;
    struct Case {
        std::vector<int32_t> planted;
        int32_t first;
    };
    const Case cases[] = {{{}, 0},
                          {{1}, 1},
                          {{kEntries}, kEntries},
                          {{5990, 760}, 760},
                          {{4200, 2999, 3000}, 2999},
                          {{1384, 1385}, 1384}};
    for (const Case& c : cases) {
        TempFolder folder;
        std::string bytes;
        for (int32_t n = 1; n <= kEntries; ++n) {
            const bool planted = std::find(c.planted.begin(), c.planted.end(), n) != c.planted.end();
            bytes += recordBytes("", "", planted ? "a Rainbow over the hill" : "rain again, brown bow", 2);
        }
        writeBytes(folder.file("entries.dat"), bytes);
        journal::Journal journal;
        ASSERT_TRUE(journal.lock(folder.path()));
        journal.open();
        const auto pattern = matcher::compileWildcard("*RAINBOW*");
        ASSERT_TRUE(pattern);
        for (const int threads : {0, 1, 2, 3, 8})
            EXPECT_EQ(journal.findFirst(*pattern, threads), c.first) << "threads " << threads;
    }
}

// The Life-Graph walk counts each entry but the last by the rating selected when it was shown, carrying
// the one before over an unrated entry, and writes that rating back into the unrated records.
TEST(JournalRoom, LifeGraphWalkCarriesTheSelectionOverUnratedDays) {
    TempFolder folder;
    writeBytes(folder.file("entries.dat"),
               journalBytes({recordBytes("", "", "a", 5), recordBytes("", "", "b", 0),
                             recordBytes("", "", "c", 2), recordBytes("", "", "d", 0)}));
    journal::Journal journal;
    ASSERT_TRUE(journal.lock(folder.path()));
    journal.open();

    const journal::LifeGraphWalk walk = journal.walkShown(0);

    EXPECT_EQ(walk.shown, (journal::ShownRatings{0, 2, 0, 0, 1, 0}));
    EXPECT_EQ(walk.selected, 2);
    EXPECT_EQ(readBytes(folder.file("entries.dat")),
              journalBytes({recordBytes("", "", "a", 5), recordBytes("", "", "b", 5),
                            recordBytes("", "", "c", 2), recordBytes("", "", "d", 2)}));
}

}  // namespace
