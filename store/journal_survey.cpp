#include "store/journal_survey.h"

#include <algorithm>
#include <vector>

#include "store/entry_record.h"
#include "store/record_blocks.h"
#include "store/record_file.h"

namespace store {
namespace {

std::string bytes(int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

JournalShape journalShape(int64_t length) {
    JournalShape shape;
    shape.length = length;
    shape.entryCount = std::max(recordCount(length, kEntryRecordLength), 1);
    const int64_t counted = int64_t{shape.entryCount} * kEntryRecordLength;
    const int64_t lastStart = counted - kEntryRecordLength;
    shape.lastRecordBytes = std::clamp<int64_t>(length - lastStart, 0, kEntryRecordLength);
    shape.uncountedBytes = std::max<int64_t>(length - counted, 0);
    return shape;
}

JournalSurvey surveyJournal(int fd, const std::string& path, int64_t length,
                            const std::function<void(int32_t)>& progress) {
    JournalSurvey survey;
    survey.shape = journalShape(length);
    const int32_t count = survey.shape.entryCount;
    // A Rating the file does not hold reads as the empty entry's, 0, as the program reads it.
    RecordBlockReader records(fd, path, 1, count);
    while (const unsigned char* record = records.next()) {
        const int32_t n = records.number();
        const int16_t rating = ratingOf(record);
        if ((rating < 0 || rating > 5) && ++survey.offScaleCount <= kListedOffScale)
            survey.offScale.push_back({n, rating});
        // After each block the reader has read, and after the last record.
        if (progress && (n % RecordBlockReader::kRecordsPerBlock == 0 || n == count)) progress(n);
    }
    return survey;
}

std::vector<Finding> describeJournal(const JournalSurvey& survey, const std::string& name) {
    std::vector<Finding> findings;
    const JournalShape& shape = survey.shape;
    if (shape.length == 0) {
        findings.push_back({false, name + ": empty; the journal holds only its blank entry 1"});
    } else {
        findings.push_back({false, name + ": " + bytes(shape.length) + ", " +
                                       std::to_string(shape.entryCount) +
                                       (shape.entryCount == 1 ? " entry" : " entries")});
        if (shape.lastRecordBytes < kEntryRecordLength) {
            findings.push_back({true, name + ": the last entry, entry " + std::to_string(shape.entryCount) +
                                          ", is held only in part (" + std::to_string(shape.lastRecordBytes) +
                                          " of " + std::to_string(kEntryRecordLength) +
                                          " bytes); the program reads the rest as blanks and " +
                                          "writes the record back whole when it shows it"});
        }
        if (shape.uncountedBytes > 0) {
            findings.push_back(
                {true, name + ": the last " + bytes(shape.uncountedBytes) +
                           " are less than half a record and are not counted as an entry; the " +
                           "program leaves them until a new entry is written over them"});
        }
    }
    for (const OffScaleRating& r : survey.offScale) {
        findings.push_back({true, "entry " + std::to_string(r.entry) + ": rating " +
                                      std::to_string(r.rating) +
                                      " is outside 0 to 5; the program treats it as no rating"});
    }
    if (survey.offScaleCount > kListedOffScale) {
        findings.push_back({true, "and " + std::to_string(survey.offScaleCount - kListedOffScale) +
                                      " more entries with a rating outside 0 to 5"});
    }
    return findings;
}

bool journalIsSound(const JournalSurvey& survey) {
    if (survey.shape.length == 0) return true;  // the blank entry 1 of a new journal
    return survey.shape.lastRecordBytes == kEntryRecordLength && survey.shape.uncountedBytes == 0 &&
           survey.offScaleCount == 0;
}

}  // namespace store
