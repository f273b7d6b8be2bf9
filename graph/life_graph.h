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
// The entry shown is stored first, so what was typed into it is kept when the walk shows entry 1.
// `graphWindow` is where the journal window keeps the graph window while it is open; once that has closed,
// a fresh one is made. Failures of the file system pass out of showCurrentEntry() unchanged.
void LifeGraph(JournalView& journal, platform::Host& host, QWidget* dialogParent,
               QPointer<Form2>& graphWindow);

}  // namespace graph
