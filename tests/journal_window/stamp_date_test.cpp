// The export gives the date of an entry as ISO 8601 where its date text is a stamp of the journal window:
// every month the window stamps, in every language Qt has names for, reads back as its date.
#include "journal/stamp_date.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <cstdio>
#include <set>

#include "journal_window/date_text.h"
#include "journal_window/record_text.h"
#include "store/entry_record.h"
#include "store/fixed_text.h"

namespace {

// A stamp as the record keeps it: cut after the field's width, trimmed.
std::string storedText(const QString& stamp, size_t width) {
    std::string field(width, ' ');
    store::putFixedText(field, journal_window::fieldFromText(stamp));
    return std::string(store::trimSpaces(field));
}

// A table of names as journal/stamp_date.cpp includes it, after a line that names its file.
void printTable(const char* file, const char* what, const std::set<std::pair<int, QString>>& names) {
    std::printf(
        "---- %s\n// Generated from Qt %s's locale data with WENDLE_PRINT_STAMP_NAMES=1 stamp_date_test: "
        "the\n"
        "// names of each %s.\n",
        file, qVersion(), what);
    int number = 0;
    QString line;
    const auto flush = [&] {
        if (!line.isEmpty()) std::printf("    u\"%s\"\n", line.toUtf8().constData());
        line.clear();
    };
    for (const auto& [n, name] : names) {
        if (n != number) {
            flush();
            if (number != 0) std::printf("},\n");
            std::printf("{%d,\n", n);
            number = n;
        } else {
            line += QLatin1Char('|');
        }
        if (line.size() + name.size() > 90) flush();
        line += name;
    }
    flush();
    std::printf("},\n");
}

// Every month and weekday the window stamps, in every language Qt has names for, reads back as its date:
// the first and the last day of each month, with the weekday the stamp gives it, which tells apart the
// names two languages give to different months.
TEST(StampDate, EveryStampOfEveryLocaleReadsBackAsItsDate) {
    // WENDLE_PRINT_STAMP_NAMES=1 prints every name the window stamps, for the export's tables.
    const bool print = qEnvironmentVariableIsSet("WENDLE_PRINT_STAMP_NAMES");
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    std::set<std::pair<int, QString>> months, weekdays;
    int stamps = 0;
    for (const QLocale& locale : locales) {
        for (int month = 1; month <= 12; ++month) {
            for (const QDate date : {QDate(1996, month, 1), QDate(2024, month, 1).addMonths(1).addDays(-1)}) {
                const QDateTime moment(date, QTime(12, 0));
                const QString stamp = journal_window::stampDateText(moment, locale);
                const QString weekday = journal_window::stampWeekdayText(moment, locale);
                months.emplace(month, stamp.left(stamp.size() - 9));
                weekdays.emplace(date.dayOfWeek(), weekday);
                ++stamps;
                const std::string text = storedText(stamp, store::EntryRecord::kDateTextWidth);
                const std::string day = storedText(weekday, store::EntryRecord::kDayNameWidth);
                // A name too long for its field is cut: a weekday is then no weekday's name, a date loses
                // its year and is no date.
                if (day.size() == journal_window::fieldFromText(weekday).size()) {
                    EXPECT_NE(journal::weekdaysNamed(day) & (1u << date.dayOfWeek()), 0u)
                        << locale.name().toStdString() << ": \"" << weekday.toStdString() << "\"";
                }
                const bool whole = text.size() == journal_window::fieldFromText(stamp).size();
                const std::string expected = whole ? date.toString(Qt::ISODate).toStdString() : std::string();
                EXPECT_EQ(journal::isoDateOf(text, day), expected)
                    << locale.name().toStdString() << ": \"" << weekday.toStdString() << "\", \""
                    << stamp.toStdString() << "\"";
            }
        }
    }
    if (print) {
        printTable("journal/month_names.inc", "month", months);
        printTable("journal/weekday_names.inc", "weekday, 1 Monday to 7 Sunday", weekdays);
    }
    EXPECT_GT(stamps, 10000) << "Qt has far more locales than these";
}

// What is not a stamp has no ISO date: the text is kept as it was and nothing is guessed.
TEST(StampDate, OnlyWholeStampsOfRealDays) {
    const struct {
        const char* text;
        const char* iso;
    } cases[] = {
        {"March 05, 1996", "1996-03-05"},
        {"MARCH 05, 1996", "1996-03-05"},
        {"M\xE4rz 31, 2026", "2026-03-31"},
        {"February 29, 2024", "2024-02-29"},
        {"February 29, 2100", ""},
        {"April 31, 2026", ""},
        {"March 00, 1996", ""},
        {"March 5, 1996", ""},
        {"March 05 1996", ""},
        {"March 05, 96", ""},
        {"Marchx 05, 1996", ""},
        {" 05, 1996", ""},
        {"05.03.1996", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(journal::isoDateOf(c.text), c.iso) << c.text;
    }
    // November in Polish, October in Croatian: the weekday tells which.
    EXPECT_EQ(journal::isoDateOf("listopada 05, 2026", "czwartek"), "2026-11-05");
    EXPECT_EQ(journal::isoDateOf("listopada 05, 2026", "ponedjeljak"), "2026-10-05");
    EXPECT_EQ(journal::isoDateOf("listopada 05, 2026", ""), "");
    EXPECT_EQ(journal::isoDateOf("listopada 05, 2026", "wtorek"), "");  // neither day is a Tuesday
}

}  // namespace
