#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace journal_window {

// The three date texts the journal shows and stamps, in the language and the date format of the given
// locale (the system's, unless a test fixes another).

// "dddd": the weekday's full name, such as Thursday.
QString weekdayText(const QDateTime& moment, const QLocale& locale = QLocale());
// The status bar's date: the locale's own short date, in its order, with its separators and leading
// zeros, such as 3/5/26 in the United States and 05.03.26 in German; where the locale's short date names
// the month or the day, as the C locale's does, month and day without leading zeros and the last two
// digits of the year, joined by "/", such as 3/5/26. Never stamped into a record.
QString shortDateText(const QDateTime& moment, const QLocale& locale = QLocale());
// "mmmm dd, yyyy": the month's full name, the day with a leading zero, the year, such as March 05, 2026.
QString longDateText(const QDateTime& moment, const QLocale& locale = QLocale());

// The weekday and the date a new entry is stamped with: weekdayText and longDateText where the code page
// holds every weekday and month name of the locale, the letters it lacks taken without their marks as in
// typed text (czwartek, čtvrtek as ctvrtek); the English names where any name would keep a letter the code
// page cannot hold at all (Cyrillic, Greek, Japanese), since the record would turn each into a question mark.
// All names from one language, so that a journal's stamps do not change language from month to month.
QString stampWeekdayText(const QDateTime& moment, const QLocale& locale = QLocale());
QString stampDateText(const QDateTime& moment, const QLocale& locale = QLocale());

}  // namespace journal_window
