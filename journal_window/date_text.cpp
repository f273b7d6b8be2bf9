#include "journal_window/date_text.h"

namespace journal_window {
namespace {

// The separator the locale puts between the numbers of its short date, such as "/" or ".".
QString dateSeparator(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    for (QChar ch : format) {
        if (!ch.isLetter()) return QString(ch);
    }
    return QStringLiteral("/");
}

}  // namespace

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
