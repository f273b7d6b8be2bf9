// The export gives the date of an entry as ISO 8601 where its date text is a stamp of the journal window:
// every month the window stamps, in every language Qt has names for, reads back as its date.
#include "store/stamp_date.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <cstdio>
#include <map>
#include <set>

#include "journal_window/date_text.h"
#include "journal_window/record_text.h"
#include "store/entry_record.h"
#include "store/fixed_text.h"

namespace {

// The date text as the record keeps it: cut after 35 bytes, trimmed.
std::string storedDate(const QString& stamp) {
    store::EntryRecord record{};
    store::putFixedText(record.DateText, journal_window::fieldFromText(stamp));
    return std::string(store::trimSpaces(std::string_view(record.DateText.data(), record.DateText.size())));
}

QString monthNameOf(const QString& stamp) { return stamp.left(stamp.size() - 9).toUpper(); }

TEST(StampDate, EveryStampOfEveryLocaleReadsBackAsItsDate) {
    // WENDLE_PRINT_MONTH_NAMES=1 prints the names missing from the export's table, as its lines.
    const bool print = qEnvironmentVariableIsSet("WENDLE_PRINT_MONTH_NAMES");
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    const auto stampOf = [](const QDate& date, const QLocale& locale) {
        return journal_window::stampDateText(QDateTime(date, QTime(12, 0)), locale);
    };
    // A name that stands for two months in two languages tells no date.
    std::map<QString, std::set<int>> monthsOfName;
    for (const QLocale& locale : locales) {
        for (int month = 1; month <= 12; ++month)
            monthsOfName[monthNameOf(stampOf(QDate(1996, month, 1), locale))].insert(month);
    }
    std::map<int, std::set<QString>> missing;
    int stamps = 0;
    int dated = 0;
    for (const QLocale& locale : locales) {
        for (int month = 1; month <= 12; ++month) {
            for (const QDate date : {QDate(1996, month, 1), QDate(2024, month, 1).addMonths(1).addDays(-1)}) {
                const QString stamp = stampOf(date, locale);
                const std::string text = storedDate(stamp);
                const std::string iso = store::isoDateOf(text);
                ++stamps;
                const bool tellsTheDate = text.size() == journal_window::fieldFromText(stamp).size() &&
                                          monthsOfName[monthNameOf(stamp)].size() == 1;
                if (iso == (tellsTheDate ? date.toString(Qt::ISODate).toStdString() : std::string())) {
                    dated += !iso.empty();
                    continue;
                }
                missing[month].insert(stamp.left(stamp.size() - 9));
                if (!print) {
                    ADD_FAILURE() << locale.name().toStdString() << ": \"" << stamp.toStdString()
                                  << "\" reads as \"" << iso << "\"";
                }
            }
        }
    }
    if (print) {
        for (const auto& [month, names] : missing) {
            for (const QString& name : names) std::printf("NAME\t%d\t%s\n", month, name.toUtf8().constData());
        }
    }
    EXPECT_GT(stamps, 10000) << "Qt has far more locales than these";
    EXPECT_GT(dated, stamps * 9 / 10) << "most stamps tell their date";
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
        EXPECT_EQ(store::isoDateOf(c.text), c.iso) << c.text;
    }
}

}  // namespace
