#include "store/journal_survey.h"

#include <algorithm>
#include <vector>

#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/record_file.h"

namespace store {
namespace {

// 173 records are 1,047,861 bytes: large reads, and a buffer small beside any journal worth checking.
constexpr int32_t kBlockRecords = 173;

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
    std::vector<unsigned char> block(static_cast<size_t>(std::min(count, kBlockRecords)) *
                                     kEntryRecordLength);
    for (int32_t first = 1; first <= count; first += kBlockRecords) {
        const int32_t records = std::min(kBlockRecords, count - first + 1);
        const size_t wanted = static_cast<size_t>(records) * kEntryRecordLength;
        const size_t got = readAt(fd, path, block.data(), wanted, recordOffset(first));
        // Zero bytes for a Rating the file does not hold, as the program reads it.
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(got),
                  block.begin() + static_cast<std::ptrdiff_t>(wanted), 0);
        for (int32_t i = 0; i < records; ++i) {
            const int16_t rating = ratingOf(block.data() + static_cast<size_t>(i) * kEntryRecordLength);
            if (rating >= 0 && rating <= 5) continue;
            if (++survey.offScaleCount <= kListedOffScale) survey.offScale.push_back({first + i, rating});
        }
        if (progress) progress(first + records - 1);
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
