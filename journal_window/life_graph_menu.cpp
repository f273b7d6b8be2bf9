// The Life-Graph command of the journal window, and what the graph uses of the window.
#include <QRadioButton>

#include "graph/form2.h"
#include "graph/life_graph.h"
#include "journal_window/form1.h"

namespace journal_window {

void Form1::cmdLifeGraph_Click() { graph::LifeGraph(*this, host_, this, graphWindow_); }

void Form1::setCurrentEntry(int32_t n) { CurrentEntry = n; }
void Form1::showEntry() { ShowEntry(); }
bool Form1::isOptionSelected(int option) const { return options_[option - 1]->isChecked(); }
void Form1::hideJournal() { hide(); }
void Form1::showJournal() { show(); }

}  // namespace journal_window
