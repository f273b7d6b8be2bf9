// The record-by-record merge of two copies of a journal against the base, over the hashes alone: each
// record stands for a letter, and the merged journal is read back as letters, a record the other side
// brought in beside the journal's own version written with a star in front.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "journal/sync_merge.h"

namespace {

using journal::MergePlan;
using journal::MergeSide;
using journal::RecordHash;
using journal::SyncMerge;

RecordHash hashOf(const std::string& record) {
    return store::hashRecord(reinterpret_cast<const unsigned char*>(record.data()), record.size());
}

std::vector<RecordHash> hashesOf(const std::string& letters) {
    std::vector<RecordHash> hashes;
    for (const char letter : letters) hashes.push_back(hashOf(std::string(1, letter)));
    return hashes;
}

// The merged journal as letters.
std::string lettersOf(const MergePlan& plan, const std::string& journal, const std::string& other) {
    std::string out;
    for (const journal::MergeStep& step : plan.records) {
        const std::string& side = step.side == MergeSide::Journal ? journal : other;
        if (step.keptBoth) out += '*';
        out += side.at(static_cast<size_t>(step.number - 1));
    }
    return out;
}

struct MergeCase {
    const char* name;
    std::optional<std::string> base;
    std::string journal;
    std::string other;
    std::string merged;
    int32_t taken = 0;
    int32_t added = 0;
    int32_t keptBoth = 0;
    int32_t removed = 0;
};

class MergeTable : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTable, MergesRecordByRecord) {
    const MergeCase& c = GetParam();
    std::optional<std::vector<RecordHash>> base;
    if (c.base) base = hashesOf(*c.base);
    const std::vector<RecordHash> journal = hashesOf(c.journal);
    const std::vector<RecordHash> other = hashesOf(c.other);
    const MergePlan plan = SyncMerge(base ? &*base : nullptr, journal, other);
    EXPECT_EQ(lettersOf(plan, c.journal, c.other), c.merged);
    EXPECT_EQ(plan.taken, c.taken);
    EXPECT_EQ(plan.added, c.added);
    EXPECT_EQ(plan.keptBoth, c.keptBoth);
    EXPECT_EQ(plan.removed, c.removed);
    EXPECT_EQ(plan.changesJournal(), lettersOf(plan, c.journal, c.other) != c.journal);
}

const MergeCase kCases[] = {
    {"NothingChanged", "abc", "abc", "abc", "abc"},
    {"ChangedOnTheOtherSideOnly", "abc", "abc", "aXc", "aXc", 1},
    {"ChangedInTheJournalOnly", "abc", "aXc", "abc", "aXc"},
    {"EachSideChangedAnotherRecord", "abcd", "aXcd", "abcY", "aXcY", 1},
    {"BothChangedARecordAlike", "abc", "aXc", "aXc", "aXc"},
    {"BothChangedARecordApart", "abc", "aXc", "aYc", "aX*Yc", 0, 0, 1},
    {"AddedOnTheOtherSide", "ab", "ab", "abc", "abc", 0, 1},
    {"AddedOnBothSides", "ab", "abX", "abY", "abXY", 0, 1},
    {"AddedAlikeOnBothSides", "ab", "abX", "abX", "abX"},
    {"DeletedOnTheOtherSide", "abc", "abc", "ac", "ac", 0, 0, 0, 1},
    {"DeletedInTheJournal", "abc", "ac", "abc", "ac"},
    {"DeletedOnBothSides", "abc", "ac", "ac", "ac"},
    {"DeletedThereChangedHere", "abc", "aXc", "ac", "aXc"},
    {"DeletedHereChangedThere", "abc", "ac", "aYc", "aYc", 1},
    // A deletion moves every record after it: the records are paired by what they hold, not by number.
    {"DeletedInTheMiddleChangedLater", "abcdef", "abcdeX", "acdef", "acdeX", 0, 0, 0, 1},
    {"DeletedAndChangedThereAddedHere", "abcd", "abcdE", "aCd", "aCdE", 1, 0, 0, 1},
    {"JournalDeletedAnotherChangedThereAdded", "abcde", "acde", "abcDeF", "acDeF", 1, 1},
    // Records alike (empty entries) pair in order.
    {"RecordsAlike", "eeee", "eeXe", "eeee", "eeXe"},
    {"RecordsAlikeOneAdded", "eee", "eee", "eeee", "eeee", 0, 1},
    {"EmptyBase", "", "ab", "cd", "abcd", 0, 2},
    // A journal this program never wrote: whatever differs is kept both ways, the journal's first.
    {"NoBaseSame", std::nullopt, "abc", "abc", "abc"},
    {"NoBaseChangedApart", std::nullopt, "aXc", "aYc", "aX*Yc", 0, 0, 1},
    {"NoBaseOneLonger", std::nullopt, "ab", "abc", "ab*c", 0, 1},
    {"NoBaseOneShorter", std::nullopt, "abc", "ac", "abc"},
    {"NoBaseMissingInTheMiddle", std::nullopt, "ac", "abc", "a*bc", 0, 1},
    {"NoBaseAllApart", std::nullopt, "ab", "xyz", "a*xb*y*z", 0, 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, MergeTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// Long journals, a deletion near the start on one side and changes far after it on both: the pairing
// holds across the shift, and where the copies are too far apart for the shortest edit (half the
// journal rewritten), the records that stand once in each still pair.
TEST(SyncMergeLong, PairsAcrossShiftsAndFarApartCopies) {
    for (const int32_t stride : {1000, 2}) {
        SCOPED_TRACE(stride);
        std::vector<RecordHash> base;
        for (int32_t i = 0; i < 4000; ++i) base.push_back(hashOf("record " + std::to_string(i)));
        std::vector<RecordHash> journal = base;
        for (int32_t i = 1; i < 4000; i += stride)
            journal[static_cast<size_t>(i)] = hashOf("ours " + std::to_string(i));
        std::vector<RecordHash> other = base;
        other[3001] = hashOf("theirs 3001");
        other.erase(other.begin() + 10);
        other.push_back(hashOf("theirs new"));

        const MergePlan plan = SyncMerge(&base, journal, other);
        std::vector<RecordHash> merged;
        for (const journal::MergeStep& step : plan.records)
            merged.push_back(step.side == MergeSide::Journal ? journal[static_cast<size_t>(step.number - 1)]
                                                             : other[static_cast<size_t>(step.number - 1)]);
        std::vector<RecordHash> expected = journal;
        const bool bothChanged = journal[3001] != base[3001];
        if (bothChanged)
            expected.insert(expected.begin() + 3002, hashOf("theirs 3001"));
        else
            expected[3001] = hashOf("theirs 3001");
        // Record 10 goes unless the journal changed it.
        if (journal[10] == base[10]) expected.erase(expected.begin() + 10);
        expected.push_back(hashOf("theirs new"));
        EXPECT_EQ(merged == expected, true);
        EXPECT_EQ(plan.keptBoth, bothChanged ? 1 : 0);
        EXPECT_EQ(plan.added, 1);
    }
}

}  // namespace
