#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <cstdint>

class QDialog;
class QWidget;

namespace journal_window {

class Form1;

// Find All and Tags, each over the journal window that opens it. An open window is brought to the front
// rather than opened twice.
void openFindAll(Form1& journalWindow);
// Find All filled with the entries that hold the tag (given without its "#").
void openFindAllForTag(Form1& journalWindow, const QString& tag);
void openTags(Form1& journalWindow);

// The words of a rating, 1 Very Bad to 5 Very Good, and "not rated" for none, as the calendar and the
// statistics say it.
QString ratingWords(int16_t rating);
// The colour a day of that rating is marked with in the calendar and its legend.
QColor ratingColour(int16_t rating);
// A day as the calendar says it, "Monday, 4 March 1996", and a month, "March 1996": in the words the
// journal is written about, whatever the desktop's language.
QString dayWords(QDate day);
// The same of a day of the journal's count, which has the year 0 that QDate has not.
QString dayWords(int32_t dayNumber);
QString monthWords(int year, int month);
// A count with a comma between each three digits: 12,345.
QString groupedNumber(int64_t number);

// The journal's days and QDate's.
QDate dateOfDay(int32_t dayNumber);
int32_t dayOfDate(QDate date);

// Shows a window of the Find menu over `owner`, modal to it, and gives the focus back to the control that
// had it once the window closes, whichever way it closes.
void openFindWindow(QDialog* window, QWidget* owner);

}  // namespace journal_window
