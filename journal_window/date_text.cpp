#include "journal_window/date_text.h"

#include "journal_window/record_text.h"

namespace journal_window {
namespace {

// The separator the locale puts between the numbers of its short date, such as "/" or ".": the text
// between its first two fields, blanks removed ("yyyy. MM. dd." gives "."). A short date that is not made
// of numbers alone has no such separator: the C locale's "d MMM yyyy" would give a blank, and "12 20 26"
// reads as three numbers rather than a date. Such locales, and any whose separator is not a plain mark,
// get "/", as the POSIX date format has it.
QString dateSeparator(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QString fallback = QStringLiteral("/");
    int fields = 0;
    QString between;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('\'')) return fallback;  // a quoted literal
        if (!ch.isLetter()) {
            if (fields == 1) between += ch;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == ch) ++run;
        const bool numeric =
            (ch == QLatin1Char('d') || ch == QLatin1Char('M')) ? run <= 2 : ch == QLatin1Char('y');
        if (!numeric) return fallback;
        ++fields;
        i += run;
    }
    between.remove(QLatin1Char(' '));
    if (fields < 3 || between.size() != 1 || between[0].isLetterOrNumber() || between[0].isSpace())
        return fallback;
    return between;
}

// The names of the locale as the code page holds them, or nothing where one of them it cannot hold.
// textForEntry turns a letter with no place in the code page into "?", and no day or month name holds one
// of its own.
bool namesFitCodePage(const QLocale& locale) {
    for (int day = 1; day <= 7; ++day) {
        if (textForEntry(locale.dayName(day, QLocale::LongFormat)).contains(QLatin1Char('?'))) return false;
    }
    for (int month = 1; month <= 12; ++month) {
        if (textForEntry(locale.monthName(month, QLocale::LongFormat)).contains(QLatin1Char('?')))
            return false;
    }
    return true;
}

QLocale stampLocale(const QLocale& locale) { return namesFitCodePage(locale) ? locale : QLocale::c(); }

}  // namespace

QString stampWeekdayText(const QDateTime& moment, const QLocale& locale) {
    return textForEntry(weekdayText(moment, stampLocale(locale)));
}

QString stampDateText(const QDateTime& moment, const QLocale& locale) {
    return textForEntry(longDateText(moment, stampLocale(locale)));
}

QString weekdayText(const QDateTime& moment, const QLocale& locale) {
    return locale.dayName(moment.date().dayOfWeek(), QLocale::LongFormat);
}

QString shortDateText(const QDateTime& moment, const QLocale& locale) {
    const QDate date = moment.date();
    const QString separator = dateSeparator(locale);
    return QString::number(date.month()) + separator + QString::number(date.day()) + separator +
           QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

QString longDateText(const QDateTime& moment, const QLocale& locale) {
    const QDate date = moment.date();
    return locale.monthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + QStringLiteral(", ") +
           QString::number(date.year());
}

}  // namespace journal_window
