// The journal open on another machine: the mark this window leaves in the folder (written at the start,
// refreshed by the window's timer, removed at every way out), and the start's question when a fresh mark
// of another machine is there, with each of its answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "journal/open_mark.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::Form1;
using platform::MessageAnswer;
using testing_support::fileExists;
using testing_support::journalBytes;
using testing_support::JournalTest;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::writeBytes;

const QDateTime kNow(QDate(2027, 1, 2), QTime(8, 30), Qt::UTC);
const int64_t kNowSeconds = kNow.toSecsSinceEpoch();

std::string markText(const std::string& host, int64_t since, int64_t refreshed) {
    return "wendle-journal-open 1\nhost=" + host + "\nsince=" + std::to_string(since) +
           "\nrefreshed=" + std::to_string(refreshed) + "\n";
}

const QString kOpenThere = QStringLiteral("This journal is open on laptop since January 02, 2027 8:00 AM.");
const QString kReadOnlyQuestion =
    kOpenThere + QStringLiteral(
                     "\n\nOpen it read-only? Yes shows the entries and changes nothing; No asks "
                     "whether to open it anyway.");
const QString kAnywayQuestion =
    kOpenThere + QStringLiteral(
                     "\n\nOpen it anyway, to write? What is changed on both machines at once is "
                     "kept, but may come back as two versions of an entry. No ends Wendle Journal 95.");
const QString kRefused = QStringLiteral(
    "This journal is open read-only, since it is open on laptop: nothing can be changed here. Close it "
    "there, "
    "then start Wendle Journal 95 again to change it.");

class OpenElsewhereTest : public JournalTest {
protected:
    void SetUp() override {
        host_.setNow(kNow);
        writeJournal(journalBytes({recordBytes("Monday", "March 02, 2026", "one", 3),
                                   recordBytes("Tuesday", "March 03, 2026", "two", 4)}));
    }
    std::string markPath() const { return folder_.file("entries.open"); }
    std::string ourMark(int64_t refreshed = kNowSeconds) const {
        return markText(journal::thisHostName(), kNowSeconds, refreshed);
    }
    // The laptop opened the journal half an hour ago and refreshed its mark a minute ago.
    void openOnLaptop() { writeBytes(markPath(), markText("laptop", kNowSeconds - 1800, kNowSeconds - 60)); }
};

TEST_F(OpenElsewhereTest, TheMarkLivesFromTheStartToEveryWayOut) {
    struct Way {
        const char* name;
        std::function<void(Form1&)> leave;
    };
    const Way ways[] = {
        {"Exit",
         [](Form1& form) {
             QTest::mouseClick(form.findChild<controls::ClickableImage*>("cmdExit"), Qt::LeftButton);
         }},
        {"File, Exit",
         [](Form1& form) { form.findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger(); }},
        {"the window's frame", [](Form1& form) { form.close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto form = start();
        EXPECT_EQ(readBytes(markPath()), ourMark());

        // The window's timer refreshes it.
        auto* timer = form->findChild<QTimer*>(QStringLiteral("OpenMarkTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), journal::kOpenMarkRefreshSeconds * 1000);
        host_.setNow(kNow.addSecs(120));
        QMetaObject::invokeMethod(timer, "timeout");
        EXPECT_EQ(readBytes(markPath()), ourMark(kNowSeconds + 120));

        way.leave(*form);
        EXPECT_TRUE(host_.ended());
        EXPECT_FALSE(fileExists(markPath()));
        host_.setNow(kNow);
    }
}

TEST_F(OpenElsewhereTest, AStaleOrOwnMarkAsksNothing) {
    for (const std::string& mark : {markText("laptop", kNowSeconds - 7200, kNowSeconds - 11 * 60),
                                    markText(journal::thisHostName(), kNowSeconds - 60, kNowSeconds - 60)}) {
        writeBytes(markPath(), mark);
        auto form = start();
        EXPECT_TRUE(host_.dialogs().empty());
        EXPECT_EQ(readBytes(markPath()), ourMark());
    }
}

TEST_F(OpenElsewhereTest, ReadOnlyShowsAndMovesButWritesNothing) {
    openOnLaptop();
    const std::string before = journal();
    const std::string laptopMark = readBytes(markPath());
    host_.expectMessage(kReadOnlyQuestion, MessageAnswer::Yes);
    auto form = start();
    EXPECT_EQ(shownText(*form), QStringLiteral("two"));

    // Nothing can be typed or rated; moving shows the entries.
    auto* box = control<QPlainTextEdit>(*form, "Text3");
    QTest::keyClicks(box, QStringLiteral("typed"));
    EXPECT_EQ(shownText(*form), QStringLiteral("two"));
    EXPECT_FALSE(control<QRadioButton>(*form, "Option1")->isEnabled());
    control<controls::Command3D>(*form, "cmdPrevious")->click();
    EXPECT_EQ(shownText(*form), QStringLiteral("one"));

    // Every command that writes is refused with one message.
    const std::vector<const char*> images = {"cmdSave", "cmdAdd", "cmdDelete", "Image1"};
    for (const char* image : images) {
        SCOPED_TRACE(image);
        host_.expectMessage(kRefused);
        QTest::mouseClick(control<controls::ClickableImage>(*form, image), Qt::LeftButton);
    }
    const std::vector<const char*> items = {"mnuFileSave", "mnuFileNew", "mnuFileDelete",
                                            "mnuPasswordSetPassword", "mnuPasswordEncryptJournal"};
    for (const char* item : items) {
        SCOPED_TRACE(item);
        host_.expectMessage(kRefused);
        control<QAction>(*form, item)->trigger();
    }
    host_.expectMessage(kRefused);
    control<controls::Command3D>(*form, "cmdLifeGraph")->click();
    EXPECT_TRUE(host_.scriptDone());

    QTest::mouseClick(control<controls::ClickableImage>(*form, "cmdExit"), Qt::LeftButton);
    EXPECT_TRUE(host_.ended());
    EXPECT_EQ(journal(), before);
    // The laptop's mark is the laptop's to remove.
    EXPECT_EQ(readBytes(markPath()), laptopMark);
}

TEST_F(OpenElsewhereTest, AnywayOpensToWriteAndTakesTheMark) {
    openOnLaptop();
    host_.expectMessage(kReadOnlyQuestion, MessageAnswer::No);
    host_.expectMessage(kAnywayQuestion, MessageAnswer::Yes);
    auto form = start();
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(readBytes(markPath()), ourMark());
    auto* box = control<QPlainTextEdit>(*form, "Text3");
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral(" typed"));
    host_.expectMessage(QStringLiteral("Entry Saved"));
    QTest::mouseClick(control<controls::ClickableImage>(*form, "cmdSave"), Qt::LeftButton);
    EXPECT_EQ(testing_support::storedText(journal(), 2).substr(0, 9), "two typed");
}

TEST_F(OpenElsewhereTest, NoToBothQuestionsEndsWithNothingWritten) {
    openOnLaptop();
    const std::string before = journal();
    const std::string laptopMark = readBytes(markPath());
    host_.expectMessage(kReadOnlyQuestion, MessageAnswer::No);
    host_.expectMessage(kAnywayQuestion, MessageAnswer::No);
    Form1 form(host_);
    EXPECT_FALSE(form.Load());
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_TRUE(host_.ended());
    EXPECT_EQ(host_.exitStatus(), 0);
    EXPECT_EQ(journal(), before);
    EXPECT_EQ(readBytes(markPath()), laptopMark);
}

}  // namespace
