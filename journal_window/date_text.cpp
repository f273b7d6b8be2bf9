#include "journal_window/date_text.h"

#include "journal_window/record_text.h"

namespace journal_window {
namespace {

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
    // In the locale's own order, separators and zeros: month first is a United States order, and a German,
    // Czech or Russian reader takes 1.2.27 for the first of February.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("MMM")) && !format.contains(QLatin1String("ddd")))
        return locale.toString(date, QLocale::ShortFormat);
    // A short date with names in it, as the C locale's "d MMM yyyy", is no short date of numbers: the
    // numbers in the POSIX order and with its "/".
    return QString::number(date.month()) + QLatin1Char('/') + QString::number(date.day()) + QLatin1Char('/') +
           QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

QString longDateText(const QDateTime& moment, const QLocale& locale) {
    const QDate date = moment.date();
    return locale.monthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + QStringLiteral(", ") +
           QString::number(date.year());
}

}  // namespace journal_window
