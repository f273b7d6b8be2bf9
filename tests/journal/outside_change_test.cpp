// A change made to entries.dat by another program while the journal is open (a sync tool that renames the
// other machine's copy over it, or writes it in place) is never written over: the next store reads the
// file again and puts what was typed on top of it, or beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "journal/journal.h"
#include "store/entry_base.h"
#include "store/entry_record.h"
#include "store/fixed_text.h"
#include "store/store_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::journalBytes;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

store::EntryRecord entryWith(const std::string& text, int16_t rating = 0) {
    store::EntryRecord record;
    store::putFixedText(record.DayName, "");
    store::putFixedText(record.DateText, "");
    store::putFixedText(record.EntryText, text);
    record.Rating = rating;
    return record;
}

std::string entry(const std::string& text, int16_t rating = 3) { return recordBytes("", "", text, rating); }

const std::string kThree = journalBytes({entry("one"), entry("two"), entry("three")});

// What a sync tool does: the other machine's copy written beside the journal, then renamed over it.
void replaceByRename(const TempFolder& folder, const std::string& bytes) {
    writeBytes(folder.file(".entries.dat.sync-tmp"), bytes);
    std::filesystem::rename(folder.file(".entries.dat.sync-tmp"), folder.file("entries.dat"));
}

// The same copy written into the journal's own file, from the start.
void writeInPlace(const TempFolder& folder, const std::string& bytes) {
    std::fstream file(folder.file("entries.dat"), std::ios::in | std::ios::out | std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The journal opened on three entries with entry 2 read, as the window has it shown.
struct OpenJournal {
    explicit OpenJournal(const TempFolder& folder) {
        writeBytes(folder.file("entries.dat"), kThree);
        EXPECT_TRUE(journal.lock(folder.path()));
        journal.open();
        journal.read(2, shown);
    }
    journal::Journal journal;
    store::EntryRecord shown;
};

TEST(OutsideChange, TheTypedEntryGoesOnTopOfTheOtherCopyOrBesideIt) {
    struct Case {
        const char* name;
        std::string outside;  // what the other program leaves in entries.dat
        bool byRename;
        std::string typed;  // what the person stores into entry 2; "" for nothing changed
        std::string expected;
        int32_t storedAt;
        int32_t storedOnTop, changedBoth;
    };
    const Case cases[] = {
        {"another entry changed: the typed one goes on top",
         journalBytes({entry("ONE"), entry("two"), entry("three")}), true, "two, typed",
         journalBytes({entry("ONE"), entry("two, typed"), entry("three")}), 2, 2, 0},
        {"the same entry changed: both kept", journalBytes({entry("one"), entry("TWO"), entry("three")}),
         true, "two, typed", journalBytes({entry("one"), entry("TWO"), entry("three"), entry("two, typed")}),
         4, 0, 2},
        {"an entry added there: kept, the typed one on top",
         journalBytes({entry("one"), entry("two"), entry("three"), entry("four")}), false, "two, typed",
         journalBytes({entry("one"), entry("two, typed"), entry("three"), entry("four")}), 2, 2, 0},
        {"the entry deleted there: the typed one added", journalBytes({entry("one")}), true, "two, typed",
         journalBytes({entry("one"), entry("two, typed")}), 2, 0, 2},
        {"nothing typed: the other copy stands as it is",
         journalBytes({entry("one"), entry("TWO"), entry("three")}), true, "",
         journalBytes({entry("one"), entry("TWO"), entry("three")}), 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        OpenJournal open(folder);
        if (c.byRename) {
            replaceByRename(folder, c.outside);
        } else {
            writeInPlace(folder, c.outside);
        }

        const store::EntryRecord typed = c.typed.empty() ? open.shown : entryWith(c.typed, 3);
        EXPECT_EQ(open.journal.store(2, typed), c.storedAt);

        EXPECT_EQ(readBytes(folder.file("entries.dat")), c.expected);
        EXPECT_EQ(open.journal.entryCount(), static_cast<int32_t>(c.expected.size() / 6057));
        const std::optional<journal::OutsideNotice> notice = open.journal.takeOutsideNotice();
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->reread);
        EXPECT_EQ(notice->storedOnTop, c.storedOnTop);
        EXPECT_EQ(notice->changedBoth, c.changedBoth);
        // Told once.
        EXPECT_FALSE(open.journal.takeOutsideNotice());
    }
}

// The program's own writes are never taken for another program's: no notice, and every write lands.
TEST(OutsideChange, OwnWritesAreNotAChangeFromOutside) {
    TempFolder folder;
    OpenJournal open(folder);
    open.journal.store(2, entryWith("two, typed", 3));
    open.journal.append(entryWith("four", 3));
    open.journal.lifeGraphWalk(0);
    open.journal.remove(1);
    open.journal.store(1, entryWith("two, again", 3));
    EXPECT_FALSE(open.journal.takeOutsideNotice());
    EXPECT_EQ(readBytes(folder.file("entries.dat")),
              journalBytes({entry("two, again"), entry("three"), entry("four")}));
}

// A new entry after a change from outside comes after the other copy's entries, never over one of them.
TEST(OutsideChange, NewEntryGoesAfterTheOtherCopysEntries) {
    TempFolder folder;
    OpenJournal open(folder);
    const std::string outside = journalBytes({entry("one"), entry("two"), entry("three"), entry("four")});
    replaceByRename(folder, outside);
    EXPECT_EQ(open.journal.append(entryWith("five", 3)), 5);
    EXPECT_EQ(readBytes(folder.file("entries.dat")), outside + entry("five"));
    EXPECT_TRUE(open.journal.takeOutsideNotice());
}

// Delete takes the entry the person saw, and only that: one changed from outside stays.
TEST(OutsideChange, DeleteKeepsAnEntryChangedFromOutside) {
    struct Case {
        const char* name;
        std::string outside;
        std::string expected;
        int32_t notDeleted;
    };
    const Case cases[] = {
        {"entry 2 changed there: kept", journalBytes({entry("one"), entry("TWO"), entry("three")}),
         journalBytes({entry("one"), entry("TWO"), entry("three")}), 2},
        {"another entry changed there: entry 2 goes, the change stays",
         journalBytes({entry("ONE"), entry("two"), entry("three")}),
         journalBytes({entry("ONE"), entry("three")}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        OpenJournal open(folder);
        replaceByRename(folder, c.outside);
        open.journal.remove(2);
        EXPECT_EQ(readBytes(folder.file("entries.dat")), c.expected);
        const std::optional<journal::OutsideNotice> notice = open.journal.takeOutsideNotice();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->notDeleted, c.notDeleted);
    }
}

// The other program is a process of its own, as a sync tool is.
TEST(OutsideChange, AnotherProcessReplacesTheFile) {
    TempFolder folder;
    OpenJournal open(folder);
    const std::string outside = journalBytes({entry("ONE"), entry("two"), entry("three")});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        replaceByRename(folder, outside);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    open.journal.store(2, entryWith("two, typed", 3));
    EXPECT_EQ(readBytes(folder.file("entries.dat")),
              journalBytes({entry("ONE"), entry("two, typed"), entry("three")}));
}

// A journal whose name another program removed is not written on into a file nobody can open again.
TEST(OutsideChange, RemovedJournalIsAFailureThatNamesIt) {
    TempFolder folder;
    OpenJournal open(folder);
    std::filesystem::remove(folder.file("entries.dat"));
    try {
        open.journal.store(2, entryWith("two, typed", 3));
        FAIL() << "the store went on";
    } catch (const store::StoreError& error) {
        EXPECT_EQ(error.file(), folder.file("entries.dat"));
        EXPECT_EQ(error.operation(), "find");
    }
}

}  // namespace

// What came in from outside is what both machines held: it becomes the base of a later merge, and what
// is typed here on top of it stays this side's change, so that a conflict copy's older version of that
// entry can never be taken over it.
TEST(OutsideChange, TheFileFromOutsideBecomesTheBaseOfALaterMerge) {
    TempFolder folder;
    OpenJournal open(folder);
    const std::string outside = journalBytes({entry("ONE"), entry("two"), entry("three")});
    replaceByRename(folder, outside);
    open.journal.store(2, entryWith("two, typed", 3));

    const std::optional<store::EntryBase> base = store::readEntryBase(folder.path());
    ASSERT_TRUE(base);
    std::vector<store::RecordHash> expected;
    for (size_t at = 0; at < outside.size(); at += store::kEntryRecordLength)
        expected.push_back(store::hashRecord(reinterpret_cast<const unsigned char*>(outside.data() + at),
                                             store::kEntryRecordLength));
    EXPECT_EQ(base->hashes, expected);
}
