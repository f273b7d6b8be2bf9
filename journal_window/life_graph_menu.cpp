// The Life-Graph command of the journal window, and what the graph uses of the window.
#include <QRadioButton>

#include "controls/announcer.h"
#include "graph/form2.h"
#include "graph/life_graph.h"
#include "journal_window/form1.h"

namespace journal_window {

void Form1::cmdLifeGraph_Click() { graph::LifeGraph(*this, host_, this, graphWindow_); }

void Form1::hideJournal() { hide(); }
void Form1::showJournal() {
    show();
    // Back from the graph, the entry shown is said again, after the window's name.
    ui_.announcer->announceAgain();
}

int16_t Form1::selectedRating() const {
    for (int i = 0; i < 5; ++i) {
        if (ui_.options[i]->isChecked()) return static_cast<int16_t>(5 - i);
    }
    return 0;
}

// Showing entries 1 to EntryCount one after the other fills the window with thousands of texts that
// nobody sees. What that leaves behind follows from the records alone, so the journal works it out in one
// pass over the file, and writes back what the showings would have written. The last entry is then shown
// through ShowEntry itself, with the selection the walk would have carried into it, so the window ends
// exactly as the walk leaves it, and its store finds the record as it would write it.
graph::JournalView::ShownSelections Form1::showEveryEntry() {
    // What was typed is stored before the walk fills the window from entry 1, as Next would store it.
    StoreEntry();
    const journal::LifeGraphWalk walk = journal_.lifeGraphWalk(selectedRating());
    if (walk.selected != 0) ui_.options[5 - walk.selected]->setChecked(true);
    // Filled from the record in any case, as the walk fills it from the entry before: the cursor goes to
    // the start.
    windowShows_.reset();
    CurrentEntry = journal_.entryCount();
    ShowEntry();
    return walk.shown;
}

}  // namespace journal_window
