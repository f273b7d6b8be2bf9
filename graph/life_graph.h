#pragma once

#include <QPointer>
#include <cstdint>

#include "graph/form2.h"
#include "platform/host.h"

class QWidget;

namespace graph {

class JournalView;

// The Life-Graph command. Below 6 entries it only says so. Otherwise it walks the journal from entry 1,
// showing each entry in turn, totals the ratings the window's buttons hold for every entry but the last,
// draws the total on the bar of the graph window and shows that window in place of the journal window.
// Changes to the entry shown before that were not saved are dropped: the walk shows entry 1 first.
// `graphWindow` is where the journal window keeps the graph window while it is open; once that has closed,
// a fresh one is made. Failures of the file system pass out of showEntry() unchanged.
void LifeGraph(JournalView& journal, platform::Host& host, QWidget* dialogParent, QPointer<Form2>& graphWindow);

// Puts the total on the bar: the minimum, then the maximum, then the value, last, once the range can hold
// it. The numbers are 32-bit like the bar's; 5 * entryCount fits for any journal below 429 million entries
// (2.6 TB of records).
template <class Bar>
void drawRatingTotal(Bar& bar, int32_t entryCount, int32_t ratingTotal) {
    bar.setMinimum(1);
    bar.setMaximum(5 * entryCount);
    bar.setValue(ratingTotal);
}

}  // namespace graph
