#include "export/journal_check.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "export/journal_reader.h"
#include "export/progress.h"
#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/journal_rebuild.h"

namespace journal_export {
namespace {

// Beyond this many, the entries with a rating off the scale are counted, not listed.
constexpr int kListedRatings = 10;

class Report {
public:
    void info(const std::string& line) { std::printf("%s\n", line.c_str()); }
    void odd(const std::string& line) {
        std::printf("%s\n", line.c_str());
        ++odd_;
    }
    int odd() const { return odd_; }

private:
    int odd_ = 0;
};

int64_t lengthOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

std::string bytes(int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

int checkJournal(const std::string& folder, bool showProgress) {
    Report report;
    report.info("journal: " + folder);
    const bool hasJournal = store::isPresent(folder, store::kJournalName);
    const bool hasScratch = store::isPresent(folder, store::kScratchName);
    const std::string journalPath = store::pathIn(folder, store::kJournalName);
    const std::string scratchPath = store::pathIn(folder, store::kScratchName);

    if (hasScratch && hasJournal) {
        report.odd(std::string(store::kScratchName) + ": present (" + bytes(lengthOf(scratchPath)) +
                   "): a deletion was cut off; " + store::kJournalName +
                   " holds the journal as it was before it, and the next deletion removes " +
                   store::kScratchName);
    } else if (hasScratch) {
        report.odd(std::string(store::kJournalName) + ": missing, and " + store::kScratchName +
                   " present: a deletion was cut off after removing the old journal; the program takes " +
                   store::kScratchName + " as the journal at its next start");
    } else if (!hasJournal) {
        report.odd(std::string(store::kJournalName) +
                   ": missing; the program would start an empty journal here");
    }

    if (hasJournal || hasScratch) {
        JournalFile journal;
        openJournal(journal, hasJournal ? journalPath : scratchPath);
        const std::string name = hasJournal ? store::kJournalName : store::kScratchName;
        const int64_t record = store::kEntryRecordLength;
        if (journal.length == 0) {
            report.info(name + ": empty; the journal holds only its blank entry 1");
        } else {
            report.info(name + ": " + bytes(journal.length) + ", " + std::to_string(journal.entryCount) +
                        (journal.entryCount == 1 ? " entry" : " entries"));
            if (journal.lastRecordBytes < record) {
                report.odd(name + ": the last entry, entry " + std::to_string(journal.entryCount) +
                           ", is held only in part (" + std::to_string(journal.lastRecordBytes) + " of " +
                           std::to_string(record) + " bytes); the program reads the rest as blanks and " +
                           "writes the record back whole when it shows it");
            }
            if (journal.uncountedBytes > 0) {
                report.odd(name + ": the last " + bytes(journal.uncountedBytes) +
                           " are less than half a record and are not counted as an entry; the program " +
                           "leaves them until a new entry is written over them");
            }
        }

        Progress progress(journal.entryCount, showProgress);
        RecordStream records(journal);
        EntryView entry;
        int offScale = 0;
        while (records.next(entry)) {
            if (entry.rating < 0 || entry.rating > 5) {
                if (++offScale <= kListedRatings) {
                    report.odd("entry " + std::to_string(entry.number) + ": rating " +
                               std::to_string(entry.rating) +
                               " is outside 0 to 5; the program treats it as no rating");
                }
            }
            progress.update(entry.number);
        }
        progress.finish();
        if (offScale > kListedRatings) {
            report.odd("and " + std::to_string(offScale - kListedRatings) +
                       " more entries with a rating outside 0 to 5");
        }
    }

    // The program keeps a spent redo file while it runs; only a whole record in it is a cut-off write.
    if (store::redoIsPending(folder)) {
        report.odd(std::string(store::kRedoName) +
                   ": present: a record write was cut off; the program finishes it at its next start");
    }
    if (store::isPresent(folder, "password.dat")) {
        const int64_t length = lengthOf(store::pathIn(folder, "password.dat"));
        report.info("password.dat: present (" + bytes(length) + "): the journal asks for a password");
    }

    if (report.odd() == 0) {
        report.info("nothing odd found");
        return 0;
    }
    report.info(std::to_string(report.odd()) + (report.odd() == 1 ? " thing" : " things") + " odd found");
    return kSomethingOdd;
}

}  // namespace journal_export
