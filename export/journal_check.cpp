/*
 * Looks through a journal's folder and prints what it finds, one line a finding, while a single
 * Report passed by reference counts the odd ones. The encrypted journal is looked for first; where
 * it is present it gets a check of its own, and the survey of a plain journal is not reached.
 * Otherwise a look-only run of the start's steps says which files are there, the journal or the
 * copy standing in for it is surveyed, and the redo file and password file follow. The exit status
 * comes from the count, so it must be read after the last finding has been reported.
 */
#include "export/journal_check.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "export/journal_reader.h"
#include "export/progress.h"
#include "export/sealed_journal.h"
#include "journal/start_up.h"
#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/journal_rebuild.h"
#include "store/journal_survey.h"
#include "store/record_shape.h"
#include "store/redo_file.h"

namespace journal_export {
namespace {

// Both methods print to standard output alike; the difference is that odd() also raises the count
// that decides the exit status. A finding passed to info() can therefore never turn the status
// into kSomethingOdd.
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

// Gives -1 where stat fails, for instance when the file went away after it was seen, so that this
// cannot be taken for an empty file's 0.
int64_t lengthOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

std::string bytes(int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// Says what the next start does with the redo file, from the same judgement the start goes by.
void reportRedo(Report& report, const store::RedoVerdict& verdict,
                const store::JournalLayout& layout = store::kPlainJournal) {
    using Finding = store::RedoVerdict::Finding;
    const std::string name = layout.redoName;
    // The ending shared by the findings after which the redo file is dropped. It names the journal
    // from the layout, so one text serves the plain and the encrypted journal.
    const std::string removed =
        "; the program removes it at its next start and leaves " + std::string(layout.name) + " as it is";
    // Built before the finding is known, and used only by the three findings that speak of a
    // cut-off write. Three records from entry 4 to entry 6 read "a write of 3 entries (4 to 6)".
    std::string write;
    if (verdict.records == 1) {
        write = "a write of entry " + std::to_string(verdict.first);
    } else {
        write = "a write of " + std::to_string(verdict.records) + " entries (" +
                std::to_string(verdict.first) + " to " + std::to_string(verdict.last) + ")";
    }
    // Each case returns and there is no default, so a compiler that warns about unhandled enum
    // values points here when a Finding is added.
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
                        layout.name + " was touched" + removed);
            return;
        case Finding::NoJournal:
            report.odd(name +
                       ": present, but there is no journal for it; the program removes it at its next start");
            return;
        // Here and under JournalChanged a cut-off write is dropped instead of finished, which is
        // why both count as odd while Spent and Unfinished do not.
        case Finding::OtherJournal:
            report.odd(name + ": present: " + write +
                       " was cut off, but in a journal file that has been replaced since" + removed);
            return;
        case Finding::JournalChanged:
            report.odd(name + ": present: " + write + " was cut off, but " + verdict.detail +
                       ", which that write could not have left (a backup restored since?)" + removed);
            return;
        // Neither the write nor the shared ending is used here: the program does not remove this
        // one by itself, so the line must say that someone has to.
        case Finding::NotAFile:
            report.odd(
                name + ": it is " + verdict.detail +
                ", not a regular file; the program reads and writes nothing through it, and does not start "
                "until it is removed");
            return;
    }
}

// Reads `size` bytes from `at` as a little-endian number: 00 00 01 00 gives 65536. Each byte is
// widened to 64 bits before the shift, since shifting a plain int by 32 or more is undefined.
// Nothing checks the range, so the caller must know that `at + size` lies within the vector and
// that `size` is at most 8.
uint64_t numberAt(const std::vector<unsigned char>& bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

std::string entries(int32_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// The encrypted journal: what its header and length tell without any key, and, given the password, the
// seal of every record, each damaged one named by its number. False where the password is wrong.
bool reportSealed(Report& report, const std::string& folder, const std::string* password, bool showProgress) {
    const std::string name = store::kSealedName;
    SealedJournal journal;
    openSealedJournal(journal, store::pathIn(folder, name));
    const int64_t length = journal.file.length;
    // A header that cannot be used ends the report on this file, yet returns true: false is kept
    // for a wrong password, and the caller still has the redo file and the leftovers to look at.
    switch (journal.status) {
        case sealed::HeaderStatus::NotSealed:
            report.odd(name +
                       ": not an encrypted journal (it does not start as one); the program cannot open it");
            return true;
        case sealed::HeaderStatus::UnknownVersion:
            report.odd(name + ": an encrypted journal of format version " +
                       std::to_string(journal.version.value_or(0)) + ", which this version does not know");
            return true;
        case sealed::HeaderStatus::Truncated:
            report.odd(name + ": an encrypted journal cut short inside its header (" + bytes(length) +
                       " of " + std::to_string(sealed::kHeaderSize) + "); no entry can be opened");
            return true;
        case sealed::HeaderStatus::Damaged:
            report.odd(name + ": an encrypted journal whose header is damaged (" + bytes(length) +
                       "); no entry can be opened, not even with the password or the recovery key");
            return true;
        default: break;
    }
    // Read only after the cases above have returned, because a header cut short need not hold
    // bytes 40 to 55 and numberAt would run past its end.
    const uint64_t passes = numberAt(journal.header, 40, 8);
    const uint64_t memory = numberAt(journal.header, 48, 8);
    // The header's figure is in bytes. From 1 MiB up it is shown in whole MiB, below that in whole
    // KiB, the remainder dropped: 67108864 gives "64 MiB", 524288 gives "512 KiB".
    const std::string over = memory >= (uint64_t{1} << 20) ? std::to_string(memory >> 20) + " MiB"
                                                           : std::to_string(memory >> 10) + " KiB";
    report.info(name + ": an encrypted journal, format version " +
                std::to_string(journal.version.value_or(0)) + ", " + entries(journal.entryCount) + " (" +
                bytes(length) + "); its header is whole (Argon2id, " + std::to_string(passes) +
                (passes == 1 ? " pass" : " passes") + " over " + over + ")");
    // The offset of the record after the last counted one is where that last one should end. With
    // 3 entries counted, a file shorter than offsetOf(4) holds entry 3 only in part; a longer one
    // has a stray tail behind a whole entry 3.
    if (journal.partRecordBytes > 0) {
        // Counted as the program counts: a record cut short counts where at least half of it is there.
        if (length < store::kSealedJournal.shape.offsetOf(journal.entryCount + 1)) {
            report.odd(name + ": entry " + std::to_string(journal.entryCount) + ", its last, is cut short (" +
                       bytes(journal.partRecordBytes) + " of " + std::to_string(sealed::kSealedRecordSize) +
                       "); it does not open");
        } else {
            report.odd(
                name + ": " + bytes(journal.partRecordBytes) +
                " after its last whole record, less than half a record, which the program does not count");
        }
    }
    if (password == nullptr) {
        report.info(name +
                    ": the seals of its entries are checked with the password, given with --password-stdin");
        return true;
    }
    const sealed::OpenedHeader opened = unlockSealedJournal(journal, *password);
    // Without the key no seal can be tried. What was printed about the header and length stands.
    if (!opened.key) return false;
    Progress progress(journal.entryCount, showProgress);
    SealedEntryWalk walk(journal, *opened.key);
    journal::EntryView entry;
    bool damaged = false;
    int32_t damagedCount = 0;
    // Damaged entries are gathered during the walk and printed after progress.finish(), so that no
    // finding lands in the middle of the progress display.
    std::vector<std::string> lines;
    while (walk.next(entry, damaged)) {
        progress.update(entry.number);
        // The progress has already moved on by here, so damaged records advance it too, and the
        // walk goes on past them to the end.
        if (!damaged) continue;
        ++damagedCount;
        lines.push_back(name + ": entry " + std::to_string(entry.number) +
                        " is damaged: its record does not open with the journal's key");
    }
    progress.finish();
    for (const std::string& line : lines) report.odd(line);
    // Not counted as odd even with damage, since each damaged entry was counted above: 2 damaged
    // of 10 add 2 to the count, not 3.
    report.info(
        name + ": the seals of " + entries(journal.entryCount) + " checked: " +
        (damagedCount == 0 ? std::string("every one opens") : std::to_string(damagedCount) + " damaged"));
    return true;
}

// A wrong password ends the check with status 1, whatever odd things were counted before it, and
// the redo file and leftovers are then not reported. The message goes to standard error, apart
// from the findings.
int checkSealedJournal(Report& report, const std::string& folder, const std::string* password,
                       bool showProgress) {
    if (!reportSealed(report, folder, password, showProgress)) {
        std::fprintf(stderr,
                     "wendle-journal-export: wrong password; the seals of the entries were not checked\n");
        return 1;
    }
    // The layout is given twice: once to judge the encrypted journal's own redo file, once to name
    // it. Left out of the second, the report would name the plain journal's files.
    reportRedo(report, store::judgeRedo(folder, store::kSealedJournal), store::kSealedJournal);
    if (store::isPresent(folder, store::kSealedScratchName)) {
        report.odd(std::string(store::kSealedScratchName) + ": present (" +
                   bytes(lengthOf(store::pathIn(folder, store::kSealedScratchName))) +
                   "): a deletion was cut off; " + store::kSealedName +
                   " holds the journal as it was before it");
    }
    // The plain journal's files beside the encrypted one: an encryption cut off before it removed them.
    for (const char* plain : {store::kJournalName, store::kPasswordName, store::kDraftName, store::kRedoName,
                              store::kScratchName, store::kJournalPartialName, store::kPasswordPartialName}) {
        // Each leftover found is a finding of its own, so several of them raise the count by as
        // many.
        if (!store::isPresent(folder, plain)) continue;
        report.odd(std::string(plain) +
                   ": present beside the encrypted journal: a conversion was cut off; the "
                   "program removes it at its next start");
    }
    if (report.odd() == 0) {
        report.info("nothing odd found");
        return 0;
    }
    report.info(std::to_string(report.odd()) + (report.odd() == 1 ? " thing" : " things") + " odd found");
    return kSomethingOdd;
}

}  // namespace

// Catches nothing: an error from opening or reading a file passes to the caller, with the findings
// printed so far left standing. The password plays a part only where the encrypted journal is
// present.
int checkJournal(const std::string& folder, bool showProgress, const std::string* password) {
    Report report;
    report.info("journal: " + folder);
    if (store::isPresent(folder, store::kSealedName))
        return checkSealedJournal(report, folder, password, showProgress);
    // What the program's next start will find, by the start's own steps, which change nothing here.
    const journal::StartReport start = journal::startUp(folder, journal::StartSteps::LookOnly);
    const bool hasJournal = start.journalPresent;
    const bool hasScratch = start.scratchPresent;
    const std::string journalPath = store::pathIn(folder, store::kJournalName);
    const std::string scratchPath = store::pathIn(folder, store::kScratchName);

    // At most one of these four lines is printed. The order matters: the last says the journal is
    // missing altogether, which holds only once a finished deletion copy and a half-placed
    // decryption have been ruled out.
    if (hasScratch && hasJournal) {
        report.odd(std::string(store::kScratchName) + ": present (" + bytes(lengthOf(scratchPath)) +
                   "): a deletion was cut off; " + store::kJournalName +
                   " holds the journal as it was before it, and the next deletion removes " +
                   store::kScratchName);
    } else if (start.journalFromScratch) {
        report.odd(std::string(store::kJournalName) + ": missing, and " + store::kScratchName +
                   " present: a deletion was cut off after removing the old journal; the program takes " +
                   store::kScratchName + " as the journal at its next start");
    } else if (!hasJournal && store::isPresent(folder, store::kJournalPartialName)) {
        report.odd(
            std::string(store::kJournalName) + ": missing, and " + store::kJournalPartialName +
            " present: a decryption was cut off after removing the encrypted journal; the launcher puts " +
            store::kJournalPartialName + " (and its password file) in place before the program starts");
    } else if (!hasJournal) {
        report.odd(std::string(store::kJournalName) +
                   ": missing; the program would start an empty journal here");
    }

    // With both files present the journal is surveyed, not the copy; with the copy alone, the copy
    // is, under its own name. With neither, the check still goes on to the redo and password
    // files.
    if (hasJournal || hasScratch) {
        // Owns the descriptor the survey reads through and closes it at the end of this block, so
        // it must outlive surveyJournal. openJournal fills in entryCount, which the progress needs
        // as its total.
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

    // Uses the verdict the look-only start already reached instead of judging the redo file a
    // second time.
    reportRedo(report, start.redo);
    // A password file is a normal part of a journal, so it is not odd. Only its length is taken;
    // its content is not read here.
    if (store::isPresent(folder, store::kPasswordName)) {
        const int64_t length = lengthOf(store::pathIn(folder, store::kPasswordName));
        report.info(std::string(store::kPasswordName) + ": present (" + bytes(length) +
                    "): the journal asks for a password");
    }

    // One odd thing or many give the same status; the number itself appears only in the printed
    // line.
    if (report.odd() == 0) {
        report.info("nothing odd found");
        return 0;
    }
    report.info(std::to_string(report.odd()) + (report.odd() == 1 ? " thing" : " things") + " odd found");
    return kSomethingOdd;
}

}  // namespace journal_export
