// The search and the Life-Graph pass on a person's journal of many blocks (tests/support/prose_journal.h),
// which the benchmarks measure: texts of every length, so most of each field is fill.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "journal_window/form1.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/journal_window_fixture.h"
#include "tests/support/prose_journal.h"

namespace {

using testing_support::JournalShape;
using testing_support::JournalTest;

constexpr int32_t kEntries = 700;  // four blocks of the readers and a part

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The first entry whose text holds `word` in any letter case, found the plain way: the text cut at its
// last character that is not a space (the leading blanks do not matter for a word without spaces).
int32_t firstHolding(const std::string& journal, const std::string& word) {
    for (int32_t n = 1; n <= kEntries; ++n) {
        const std::string text = testing_support::storedText(journal, n);
        const size_t end = text.find_last_not_of(' ');
        if (end != std::string::npos && upper(text.substr(0, end + 1)).find(upper(word)) != std::string::npos)
            return n;
    }
    return 0;
}

// Words from the first entry, the middle and the last, one at a block's edge, one nowhere, and one that
// lies at the very end of a text (a trim that cut one byte too many would miss it).
TEST_F(JournalTest, SearchFindsTheFirstEntryHoldingTheWordAsAPlainScanDoes) {
    testing_support::writeProseJournal(journalPath(), kEntries, JournalShape::AsShown);
    const std::string before = journal();
    const std::string lastText = testing_support::storedText(before, 650);
    const std::string ending = lastText.substr(lastText.find_last_not_of(' ') - 5, 6);
    for (const std::string& word : {std::string("rainbow"), std::string("kitchen"), std::string("NEWS, "),
                                    std::string("supper. "), ending}) {
        SCOPED_TRACE(word);
        const int32_t expected = firstHolding(before, word);
        auto form = start();
        form->goToEntry(kEntries);
        host_.expectInput(QStringLiteral("Enter text to search for"), QString::fromLatin1(word));
        const QString notFound =
            QStringLiteral("Text : ") + QString::fromLatin1(upper(word)) + QStringLiteral(" not found!");
        if (expected == 0) host_.expectMessage(notFound);
        QTest::mouseClick(control<controls::ClickableImage>(*form, "cmdSearch"), Qt::LeftButton);
        EXPECT_TRUE(host_.scriptDone());
        EXPECT_EQ(form->currentEntry(), expected == 0 ? kEntries : expected);
    }
    // The journal as the window leaves it: showing its entries wrote back the bytes they held.
    EXPECT_EQ(journal(), before);
}

// The benchmarks count on the two shapes: the Life-Graph pass leaves a journal shown once as it is, and
// changes in a journal as it is kept the records of the unrated days and of texts with blanks in front,
// bringing it to the first shape.
TEST_F(JournalTest, LifeGraphLeavesTheShownShapeAndBringsTheKeptOneToIt) {
    testing_support::writeProseJournal(journalPath(), kEntries, JournalShape::AsShown);
    const std::string shown = journal();
    testing_support::writeProseJournal(journalPath(), kEntries, JournalShape::AsKept);
    const std::string kept = journal();
    ASSERT_NE(kept, shown);
    for (const std::string* journal : {&shown, &kept}) {
        writeJournal(*journal);
        auto form = start();
        form->goToEntry(1);
        form->showCurrentEntry();
        control<controls::Command3D>(*form, "cmdLifeGraph")->click();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != form.get() && top->isVisible()) top->close();
        }
        const std::string after = this->journal();
        size_t at = 0;
        while (at < std::min(after.size(), shown.size()) && after[at] == shown[at]) ++at;
        EXPECT_TRUE(after == shown) << (journal == &shown ? "shown shape" : "kept shape")
                                    << ", first difference in record " << at / 6057 + 1 << " at byte "
                                    << at % 6057 << " of " << after.size();
    }
}

// A journal of twelve blocks is searched in two halves at once, meeting at record 1039 (six blocks of
// 173 on). The answer is the first entry that holds the word whichever half holds it, and a failure to
// read the later half counts only where the first half holds no match.
constexpr int32_t kLargeEntries = 2000;
constexpr int32_t kLaterHalf = 6 * 173 + 1;

off_t gFailFrom = 0;  // reads from this offset on fail
ssize_t failLaterReads(int fd, void* buffer, size_t count, off_t offset) {
    if (offset >= gFailFrom) {
        errno = EIO;
        return -1;
    }
    return store::realSysCalls().pread(fd, buffer, count, offset);
}

TEST(SearchInTwoHalves, FindsTheFirstEntryHoldingTheWordWhicheverHalfHoldsIt) {
    struct Case {
        const char* name;
        std::vector<int32_t> holding;  // the entries whose text gets the word
        int32_t expected;              // 0: not found
        bool laterReadsFail = false;
    } cases[] = {
        {"nowhere", {}, 0},
        {"later half only", {1500, 1999}, 1500},
        {"both halves", {1038, 1500}, 1038},
        {"the first of the later half", {kLaterHalf, kLaterHalf + 1}, kLaterHalf},
        {"first half, the later one unreadable", {5, 1500}, 5, true},
        {"later half unreadable", {1500}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::JournalWindowOf<testing_support::AnsweringHost> w;
        testing_support::writeProseJournal(w.journalPath(), kLargeEntries, JournalShape::AsShown);
        std::string journal = w.journal();
        for (const int32_t n : c.holding)
            journal.replace(static_cast<size_t>(n - 1) * 6057 + 55 + 40, 9, " Quixotic");
        w.writeJournal(journal);
        ASSERT_TRUE(w.load());
        // Shown from the first half, so that the search's own showing of it reads there.
        w.form->goToEntry(1);
        w.form->showCurrentEntry();
        w.host.setInputAnswer(QStringLiteral("quixotic"));
        testing_support::ScopedSysCalls restore;
        if (c.laterReadsFail) {
            gFailFrom = static_cast<off_t>(kLaterHalf - 1) * 6057;
            store::sysCalls().pread = failLaterReads;
        }
        QTest::mouseClick(w.find<controls::ClickableImage>("cmdSearch"), Qt::LeftButton);
        if (c.laterReadsFail && c.expected == 0) {
            EXPECT_TRUE(w.host.ended());
            EXPECT_TRUE(w.host.lastDialogText().startsWith(QStringLiteral("Wendle Journal 95 cannot read ")));
            continue;
        }
        EXPECT_FALSE(w.host.ended());
        EXPECT_EQ(w.form->currentEntry(), c.expected == 0 ? 1 : c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(w.host.lastDialogText(), QStringLiteral("Text : QUIXOTIC not found!"));
        }
    }
}

}  // namespace
