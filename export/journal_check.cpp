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
#include "store/journal_survey.h"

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
