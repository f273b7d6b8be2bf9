#include "export/journal_check.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "export/journal_reader.h"
#include "export/progress.h"
#include "journal/start_up.h"
#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/journal_rebuild.h"
#include "store/journal_survey.h"
#include "store/redo_file.h"

namespace journal_export {
namespace {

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

// Says what the next start does with the redo file, from the same judgement the start goes by.
void reportRedo(Report& report, const store::RedoVerdict& verdict) {
    using Finding = store::RedoVerdict::Finding;
    const std::string name = store::kRedoName;
    const std::string removed = "; the program removes it at its next start and leaves " +
                                std::string(store::kJournalName) + " as it is";
    std::string write;
    if (verdict.records == 1) {
        write = "a write of entry " + std::to_string(verdict.first);
    } else {
        write = "a write of " + std::to_string(verdict.records) + " entries (" +
                std::to_string(verdict.first) + " to " + std::to_string(verdict.last) + ")";
    }
    switch (verdict.finding) {
        case Finding::None: return;
        case Finding::Pending:
            report.odd(name + ": present: " + write +
                       " was cut off; the program finishes it at its next start");
            return;
        // A running program keeps its redo file, spent, between writes; and a redo record cut off itself was
        // cut before the journal was touched. Neither is odd.
        case Finding::Spent: report.info(name + ": present, holding no write to finish" + removed); return;
        case Finding::Unfinished:
            report.info(name + ": present, holding a write cut off before it was whole, so before " +
                        store::kJournalName + " was touched" + removed);
            return;
        case Finding::NoJournal:
            report.odd(name +
                       ": present, but there is no journal for it; the program removes it at its next start");
            return;
        case Finding::OtherJournal:
            report.odd(name + ": present: " + write +
                       " was cut off, but in a journal file that has been replaced since" + removed);
            return;
        case Finding::JournalChanged:
            report.odd(name + ": present: " + write + " was cut off, but " + verdict.detail +
                       ", which that write could not have left (a backup restored since?)" + removed);
            return;
        case Finding::NotAFile:
            report.odd(
                name + ": it is " + verdict.detail +
                ", not a regular file; the program reads and writes nothing through it, and does not start "
                "until it is removed");
            return;
    }
}

}  // namespace

int checkJournal(const std::string& folder, bool showProgress) {
    Report report;
    report.info("journal: " + folder);
    // What the program's next start will find, by the start's own steps, which change nothing here.
    const journal::StartReport start = journal::startUp(folder, journal::StartSteps::LookOnly);
    const bool hasJournal = start.journalPresent;
    const bool hasScratch = start.scratchPresent;
    const std::string journalPath = store::pathIn(folder, store::kJournalName);
    const std::string scratchPath = store::pathIn(folder, store::kScratchName);

    if (hasScratch && hasJournal) {
        report.odd(std::string(store::kScratchName) + ": present (" + bytes(lengthOf(scratchPath)) +
                   "): a deletion was cut off; " + store::kJournalName +
                   " holds the journal as it was before it, and the next deletion removes " +
                   store::kScratchName);
    } else if (start.journalFromScratch) {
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
        Progress progress(journal.entryCount, showProgress);
        const store::JournalSurvey survey = store::surveyJournal(
            journal.fd, journal.path, journal.length, [&](int32_t done) { progress.update(done); });
        progress.finish();
        for (const store::Finding& finding : store::describeJournal(survey, name)) {
            if (finding.odd) {
                report.odd(finding.text);
            } else {
                report.info(finding.text);
            }
        }
    }

    reportRedo(report, start.redo);
    if (store::isPresent(folder, store::kPasswordName)) {
        const int64_t length = lengthOf(store::pathIn(folder, store::kPasswordName));
        report.info(std::string(store::kPasswordName) + ": present (" + bytes(length) +
                    "): the journal asks for a password");
    }

    if (report.odd() == 0) {
        report.info("nothing odd found");
        return 0;
    }
    report.info(std::to_string(report.odd()) + (report.odd() == 1 ? " thing" : " things") + " odd found");
    return kSomethingOdd;
}

}  // namespace journal_export
