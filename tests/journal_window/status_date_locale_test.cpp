// The status bar's weekday and date under the locale the program is started with. Each locale runs in a
// child process of this test, so that the system locale really comes from LC_ALL, as it does for the
// program, rather than from a locale the test builds by hand.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

#include "controls/status_bar.h"
#include "tests/support/journal_window_fixture.h"

namespace {

constexpr char kChildVariable[] = "WENDLE_STATUS_DATE_CHILD";
constexpr char kChildTest[] = "StatusDateChild.PrintsThePanels";

// Run only as the child: the journal window on a fixed clock, Sunday, December 20, 2026, under the
// system locale; prints what panels 2 and 3 show.
class StatusDateChild : public testing_support::JournalTest {};

TEST_F(StatusDateChild, PrintsThePanels) {
    if (qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP() << "run by StatusDate as a child process";
    QLocale::setDefault(QLocale::system());
    host_.setNow(QDateTime(QDate(2026, 12, 20), QTime(23, 59)));
    auto form = start();
    auto* status = control<controls::StatusBar>(*form, "StatusBar1");
    std::printf("PANELS:%s|%s\n", status->panelText(2).toUtf8().constData(),
                status->panelText(3).toUtf8().constData());
    std::fflush(stdout);
}

TEST(StatusDate, FollowsTheLocaleOfTheEnvironment) {
    struct Case {
        const char* locale;
        const char* weekday;
        const char* date;
    } const cases[] = {
        // The C and POSIX locales' short date has no separator between numbers: "/", as POSIX dates.
        {"C", "Sunday", "12/20/26"},
        {"C.UTF-8", "Sunday", "12/20/26"},
        {"POSIX", "Sunday", "12/20/26"},
        {"en_US.UTF-8", "Sunday", "12/20/26"},
        // The locale's own short date, in its order.
        {"de_DE.UTF-8", "Sonntag", "20.12.26"},
        {"cs_CZ.UTF-8", "ned\u011ble", "20.12.26"},
        {"ru_RU.UTF-8", "\u0432\u043e\u0441\u043a\u0440\u0435\u0441\u0435\u043d\u044c\u0435", "20.12.2026"},
        {"fr_FR.UTF-8", "dimanche", "20/12/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANG", "LANGUAGE", "LC_TIME", "LC_MESSAGES"}) environment.remove(name);
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + QString::fromLatin1(kChildTest)});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
        const qsizetype at = output.indexOf(QStringLiteral("PANELS:"));
        ASSERT_GE(at, 0) << output.toStdString();
        const QString line = output.mid(at + 7).section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(line, QString::fromUtf8(c.weekday) + QLatin1Char('|') + QString::fromLatin1(c.date));
    }
}

}  // namespace
