#include "graph/life_graph.h"

#include "controls/progress_bar.h"
#include "graph/journal_view.h"
#include "platform/messages.h"

namespace graph {
namespace {

constexpr int32_t kLeastGraphEntries = 6;

// 1 plus the weights (5 for Very Good down to 1 for Very Bad) that the journal window's buttons hold while
// entries 1 to entryCount() - 1 are shown. The last entry is shown, and so written back, but not counted.
int32_t SumRatings(JournalView& journal) {
    const JournalView::ShownSelections shown = journal.showEveryEntry();
    // 32 bits: a 16-bit total would wrap past 6,554 entries rated Very Good, and the bar would lie.
    int32_t RatingTotal = 1;
    for (int option = 1; option <= JournalView::kOptions; ++option)
        RatingTotal += shown[option] * (JournalView::kOptions + 1 - option);
    return RatingTotal;
}

}  // namespace

void LifeGraph(JournalView& journal, platform::Host& host, QWidget* dialogParent,
               QPointer<Form2>& graphWindow) {
    if (journal.entryCount() < kLeastGraphEntries) {
        platform::inform(host, dialogParent,
                         QStringLiteral("Cannot use this feature until at least 6 entries have been made!"));
        return;
    }
    // The walk over the journal and the making of the graph window take as long as the journal is big.
    journal.whileBusy([&] {
        const int32_t RatingTotal = SumRatings(journal);
        if (!graphWindow) graphWindow = new Form2(journal);
        // The minimum, then the maximum, then the value, last, once the range can hold it. The numbers are
        // 32-bit like the bar's; 5 * entryCount fits for any journal below 429 million entries (2.6 TB of
        // records).
        controls::ProgressBar& bar = graphWindow->progressBar();
        bar.setMinimum(1);
        bar.setMaximum(5 * journal.entryCount());
        bar.setValue(RatingTotal);
        graphWindow->describeResult();
    });
    journal.hideJournal();
    graphWindow->show();
}

}  // namespace graph
