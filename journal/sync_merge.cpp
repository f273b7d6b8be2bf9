#include "journal/sync_merge.h"

namespace journal {

MergePlan SyncMerge(const std::vector<RecordHash>* /*base*/, std::span<const RecordHash> journal,
                    std::span<const RecordHash> /*other*/) {
    // Until the merge is built, the journal stays as it is.
    MergePlan plan;
    plan.records.reserve(journal.size());
    for (size_t i = 0; i < journal.size(); ++i)
        plan.records.push_back({MergeSide::Journal, static_cast<int32_t>(i + 1), false});
    return plan;
}

}  // namespace journal
