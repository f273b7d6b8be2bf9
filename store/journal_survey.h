#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace store {

// A look at a journal file as it lies on the disk, read-only: how its length counts, and the ratings its
// records hold. The export's --check prints what it finds; a restore refuses a backup in which it finds
// anything odd. Both say it in the same words, made here.

// How the program counts a file of this length: entries (never below 1), the bytes of the last counted
// record that the file holds (6057 unless it ends inside that record), and the bytes behind the last
// counted record that the count leaves out (a tail of less than half a record).
struct JournalShape {
    int64_t length = 0;
    int32_t entryCount = 1;
    int64_t lastRecordBytes = 0;
    int64_t uncountedBytes = 0;
};
JournalShape journalShape(int64_t length);

struct OffScaleRating {
    int32_t entry = 0;
    int16_t rating = 0;
};

struct JournalSurvey {
    JournalShape shape;
    // The first kListedOffScale entries whose rating is outside 0 to 5, and how many there are in all.
    std::vector<OffScaleRating> offScale;
    int32_t offScaleCount = 0;
};
inline constexpr int kListedOffScale = 10;

// Reads the rating of every counted record of the open file, `length` bytes long, through
// RecordBlockReader (blocks of about a megabyte); what the file does not hold of a record reads as 0.
// `progress`, where given, hears the number of the last record read after each block. Throws StoreError for a
// read that fails.
JournalSurvey surveyJournal(int fd, const std::string& path, int64_t length,
                            const std::function<void(int32_t)>& progress = {});

// One line of what was found; odd ones are what --check counts and a restore refuses.
struct Finding {
    bool odd = false;
    std::string text;
};
// The findings about the file, `name` standing for it in the lines ("entries.dat").
std::vector<Finding> describeJournal(const JournalSurvey& survey, const std::string& name);
// Whether nothing of the survey is odd.
bool journalIsSound(const JournalSurvey& survey);

}  // namespace store
