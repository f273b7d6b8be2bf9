#include "journal_window/date_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DateText, FollowsTheLanguageAndDateFormatOfTheLocale) {
    struct Case {
        QLocale locale;
        const char* weekday;
        const char* shortDate;
        const char* longDate;
    } const cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Thursday", "3/5/26", "March 05, 2026"},
        {QLocale(QLocale::German, QLocale::Germany), "Donnerstag", "05.03.26", "M\u00e4rz 05, 2026"},
        {QLocale(QLocale::French, QLocale::France), "jeudi", "05/03/2026", "mars 05, 2026"},
        // The C locale's short date is "d MMM yyyy", a month by name: the numbers month first, with "/".
        {QLocale::c(), "Thursday", "3/5/26", "March 05, 2026"},
        // Year first, as Hungarian readers write it.
        {QLocale(QLocale::Hungarian, QLocale::Hungary), "cs\u00fct\u00f6rt\u00f6k", "2026. 03. 05.",
         "m\u00e1rcius 05, 2026"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "donderdag", "05-03-2026", "maart 05, 2026"},
    };
    const QDateTime thursday(QDate(2026, 3, 5), QTime(10, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(journal_window::weekdayText(thursday, c.locale), QString::fromUtf8(c.weekday));
        EXPECT_EQ(journal_window::shortDateText(thursday, c.locale), QString::fromUtf8(c.shortDate));
        EXPECT_EQ(journal_window::longDateText(thursday, c.locale), QString::fromUtf8(c.longDate));
    }
}

// 2 January: a month-first date read by a German, Czech or Russian reader would be 1 February. Each
// locale's own order, separators and zeros.
TEST(DateText, StatusDateIsTheLocalesOwnShortDate) {
    struct Case {
        QLocale locale;
        const char* shortDate;
    } const cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "02.01.27"},
        {QLocale(QLocale::Czech, QLocale::CzechRepublic), "02.01.27"},
        // The Russian short date has the whole year.
        {QLocale(QLocale::Russian, QLocale::Russia), "02.01.2027"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1/2/27"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "02/01/2027"},
        {QLocale::c(), "1/2/27"},
    };
    const QDateTime second(QDate(2027, 1, 2), QTime(9, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(journal_window::shortDateText(second, c.locale), QString::fromUtf8(c.shortDate));
    }
}

TEST(DateText, NumbersWithoutLeadingZerosButTwoDigitYearAndDay) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The year 2009 shortens to 09, keeping its zero.
    const QDateTime newYear(QDate(2009, 12, 31), QTime(23, 59));
    EXPECT_EQ(journal_window::shortDateText(newYear, us), QStringLiteral("12/31/09"));
    // Month and day lose their zeros in the short date while the year stays 00; the long date pads
    // the day and writes the year in full.
    const QDateTime early(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_EQ(journal_window::shortDateText(early, us), QStringLiteral("1/1/00"));
    EXPECT_EQ(journal_window::longDateText(early, us), QStringLiteral("January 01, 2000"));
}

}  // namespace
