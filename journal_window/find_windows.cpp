/*
 * Turns ratings, day numbers and counts into words, colours and grouped digits, and shows dialogs
 * over an owner window. Days are whole numbers counted from 1 January 1970, and a QDate is
 * converted to or from one by shifting its Julian day. Both forms of dayWords end in the one that
 * takes a day number, so a date reads the same from either. The names are fixed English text and
 * do not follow the system's locale.
 */
#include "journal_window/find_windows.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <array>

#include "journal/day_index.h"

namespace journal_window {
namespace {

// Monday comes first: dayWords takes the weekday number less one as the index.
constexpr std::array<const char*, 7> kWeekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// QDate's Julian day of 1 January 1970, the journal's day 0.
constexpr qint64 kJulianDayOfDayZero = 2440588;

}  // namespace

QString ratingWords(int16_t rating) {
    switch (journal::ratingOf(rating)) {
        case 1: return QStringLiteral("Very Bad");
        case 2: return QStringLiteral("Bad");
        case 3: return QStringLiteral("Average");
        case 4: return QStringLiteral("Good");
        case 5: return QStringLiteral("Very Good");
        default: return QStringLiteral("not rated");
    }
}

QColor ratingColour(int16_t rating) {
    // Light enough that the day's number stays readable in black on each; red to green as most mood
    // charts go, and a grey of its own for a day written but not rated.
    switch (journal::ratingOf(rating)) {
        case 1: return {0xEF, 0x8A, 0x8A};
        case 2: return {0xF8, 0xC0, 0x80};
        case 3: return {0xF4, 0xE8, 0x7C};
        case 4: return {0xB4, 0xDE, 0x8C};
        case 5: return {0x5C, 0xC0, 0x6C};
        default: return {0xC8, 0xD0, 0xDC};
    }
}

QString dayWords(QDate day) { return dayWords(dayOfDate(day)); }

QString dayWords(int32_t dayNumber) {
    const journal::CivilDate date = journal::civilDateOf(dayNumber);
    return QStringLiteral("%1, %2 %3 %4")
        .arg(QLatin1String(kWeekdays[static_cast<size_t>(journal::weekdayOfDay(dayNumber) - 1)]))
        .arg(date.day)
        .arg(QLatin1String(kMonths[static_cast<size_t>(date.month - 1)]))
        .arg(date.year);
}

// The month counts from 1 and must be within 1 to 12, as it indexes the table unchecked.
QString monthWords(int year, int month) {
    return QStringLiteral("%1 %2").arg(QLatin1String(kMonths[static_cast<size_t>(month - 1)])).arg(year);
}

QString groupedNumber(int64_t number) {
    QString digits = QString::number(number < 0 ? -number : number);
    // Works from the right, so a comma put in never shifts the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Three digits or fewer get none.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

QDate dateOfDay(int32_t dayNumber) { return QDate::fromJulianDay(dayNumber + kJulianDayOfDayZero); }
int32_t dayOfDate(QDate date) { return static_cast<int32_t>(date.toJulianDay() - kJulianDayOfDayZero); }

// Returns at once, without waiting for the dialog, which deletes itself on closing; it must
// therefore be created with new.
void openFindWindow(QDialog* window, QWidget* owner) {
    // Read before the dialog is shown, since showing it moves the focus. Both pointers turn null
    // if their widget is destroyed while the dialog is open.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    const QPointer<QWidget> ownerWindow = owner->window();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::WindowModal);
    QObject::connect(window, &QDialog::finished, owner, [focusBefore, ownerWindow] {
        if (ownerWindow) ownerWindow->activateWindow();
        if (focusBefore) focusBefore->setFocus(Qt::OtherFocusReason);
    });
    window->show();
    window->activateWindow();
}

}  // namespace journal_window
