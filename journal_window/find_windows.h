#pragma once

#include <QString>

namespace journal_window {

class Form1;

// The windows of the Find menu, each over the journal window that opens it. An open window is brought to
// the front rather than opened twice.
void openFindAll(Form1& journalWindow);
// Find All filled with the entries that hold the tag (given without its "#").
void openFindAllForTag(Form1& journalWindow, const QString& tag);
void openTags(Form1& journalWindow);
void openGoToDate(Form1& journalWindow);
void openStatistics(Form1& journalWindow);

}  // namespace journal_window
