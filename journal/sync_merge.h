#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "store/entry_base.h"

namespace journal {

// What a record held (store/entry_base.h): the base side file keeps one for every record, as it stood at
// the last store or load by this program, so that a later look can tell which side of a sync changed it.
// The records have no ids or times; these hashes are the only thing that pairs them across two copies.
using store::RecordHash;

// The two copies a merge brings together: the journal itself (entries.dat, which keeps its version where
// both sides changed a record) and the other copy (a sync tool's conflict copy, or the file a sync tool
// put in the journal's place).
enum class MergeSide : uint8_t { Journal, Other };

// One record of the merged journal: record `number` (from 1) of `side`.
struct MergeStep {
    MergeSide side = MergeSide::Journal;
    int32_t number = 0;
    // The other side's version of a record both sides changed, or a record the two sides hold apart
    // where there is no base: added right after the journal's version, its text beginning with a line
    // that says where it came from.
    bool keptBoth = false;
};

// The merged journal, record by record, and what it took from the other side, for the one message that
// tells the person.
struct MergePlan {
    std::vector<MergeStep> records;
    // Records the other side changed (or deleted) and the journal did not: its version taken.
    int32_t taken = 0;
    // Records only the other side holds: added.
    int32_t added = 0;
    // Records both sides changed, to different texts: the journal's kept, the other's added after it.
    int32_t keptBoth = 0;
    // Records the other side deleted that the journal had not changed: gone.
    int32_t removed = 0;

    // Whether the merged journal differs from the journal.
    bool changesJournal() const { return taken + added + keptBoth + removed > 0; }
};

// The merge of the two copies against the base, a pure function over the three sides' hashes, record by
// record:
//   - a record changed on one side only takes that change;
//   - a record added on one side is added;
//   - a record changed on both sides to different texts keeps the journal's version, and the other's
//     follows it as an entry of its own (keptBoth);
//   - a record deleted on one side stays deleted, unless the other side changed it: then the changed
//     version stays.
// With no base (a journal this program never stored or loaded), records that differ are kept both ways:
// nothing is dropped.
// `base` is null where there is none.
MergePlan SyncMerge(const std::vector<RecordHash>* base, std::span<const RecordHash> journal,
                    std::span<const RecordHash> other);

}  // namespace journal
