// The Life-Graph command on the real journal window: the walk over the journal, the total on the graph
// window's bar, and the way back to the journal window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <optional>
#include <vector>

#include "controls/command3d.h"
#include "controls/progress_bar.h"
#include "graph/form2.h"
#include "journal_window/form1.h"
#include "store/entry_record.h"
#include "tests/support/journal_window_fixture.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using journal_window::Form1;

const QString kTooFew = QStringLiteral("Cannot use this feature until at least 6 entries have been made!");

// A journal window, loaded and shown, over entries.dat of one entry per rating, the text of entry n "Day n".
class LifeGraphTest : public testing::Test {
protected:
    void openJournal(const std::vector<int16_t>& ratings) {
        std::string bytes;
        for (size_t n = 1; n <= ratings.size(); ++n) {
            bytes += testing_support::recordBytes("Monday", "March 02, 2026", "Day " + std::to_string(n),
                                                  ratings[n - 1]);
        }
        ASSERT_TRUE(window_.load(bytes));
        window_.form->show();
    }

    Form1& form() { return *window_.form; }
    template <class T>
    T* child(const char* name) {
        return window_.find<T>(name);
    }
    void lifeGraph() { child<controls::Command3D>("cmdLifeGraph")->click(); }

    // The graph window on the screen, or null.
    static graph::Form2* graphWindow() {
        // A closed graph window is deleted on the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        graph::Form2* found = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* form2 = qobject_cast<graph::Form2*>(window)) {
                EXPECT_EQ(found, nullptr) << "two graph windows";
                found = form2;
            }
        }
        return found;
    }

    std::vector<int16_t> storedRatings() const {
        const std::string bytes = window_.journal();
        std::vector<int16_t> ratings;
        for (size_t at = 0; at + store::kEntryRecordLength <= bytes.size(); at += store::kEntryRecordLength) {
            store::EntryBytes record;
            std::copy_n(bytes.begin() + at, record.size(), record.begin());
            ratings.push_back(store::decodeEntryRecord(record).Rating);
        }
        return ratings;
    }

    testing_support::JournalWindow window_;
};

struct Bar {
    int32_t minimum, maximum, value;
    bool operator==(const Bar&) const = default;
};

struct WalkCase {
    const char* name;
    std::vector<int16_t> ratings;
    int optionBefore;          // the rating button the user selects before the command; 0 for none
    std::optional<Bar> drawn;  // the graph window's bar, or no graph window but the message
    std::vector<int16_t> storedAfter;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class LifeGraphWalk : public LifeGraphTest, public testing::WithParamInterface<WalkCase> {};

TEST_P(LifeGraphWalk, TotalsTheRatingsTheButtonsHold) {
    const WalkCase& c = GetParam();
    openJournal(c.ratings);
    if (c.optionBefore != 0)
        child<QRadioButton>(("Option" + std::to_string(c.optionBefore)).c_str())->click();
    if (!c.drawn) window_.host.expectMessage(kTooFew);

    lifeGraph();

    EXPECT_TRUE(window_.host.scriptDone());
    const auto count = static_cast<int32_t>(c.ratings.size());
    EXPECT_EQ(form().currentEntry(), count);  // the walk ends at the last entry; the message moves nothing
    EXPECT_EQ(storedRatings(), c.storedAfter);
    graph::Form2* shown = graphWindow();
    if (!c.drawn) {
        EXPECT_EQ(shown, nullptr);
        EXPECT_TRUE(form().isVisible());
        ASSERT_EQ(window_.host.dialogs().size(), 1u);
        EXPECT_EQ(window_.host.dialogs()[0].title, QStringLiteral("Wendle Journal 95"));
        EXPECT_EQ(window_.host.dialogs()[0].icon, platform::MessageIcon::None);
        EXPECT_EQ(window_.host.dialogs()[0].buttons, platform::MessageButtons::Ok);
        return;
    }
    EXPECT_TRUE(window_.host.dialogs().empty());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isModal());
    EXPECT_FALSE(form().isVisible());
    const auto* bar = shown->findChild<controls::ProgressBar*>(QStringLiteral("ProgressBar1"));
    EXPECT_EQ((Bar{bar->minimum(), bar->maximum(), bar->value()}), *c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, LifeGraphWalk,
    testing::Values(
        WalkCase{"FiveEntriesOnlyTellTheUser", {5, 4, 0, 2, 1}, 0, std::nullopt, {5, 4, 0, 2, 1}},
        WalkCase{"SixVeryGoodSumAllButTheLast", {5, 5, 5, 5, 5, 5}, 0, Bar{1, 30, 26}, {5, 5, 5, 5, 5, 5}},
        WalkCase{"SevenAverage", {3, 3, 3, 3, 3, 3, 3}, 0, Bar{1, 35, 19}, {3, 3, 3, 3, 3, 3, 3}},
        WalkCase{"LastEntryIsShownButNotSummed", {1, 1, 1, 1, 1, 5}, 0, Bar{1, 30, 6}, {1, 1, 1, 1, 1, 5}},
        WalkCase{
            "NoButtonSelectedLeavesTheBarEmpty", {0, 0, 0, 0, 0, 0}, 0, Bar{1, 30, 1}, {0, 0, 0, 0, 0, 0}},
        // An unrated entry takes the selection left by the entry before it, and is stored with it.
        WalkCase{"UnratedEntriesCarryTheSelection",
                 {5, 0, 0, 2, 0, 3, 4},
                 0,
                 Bar{1, 35, 23},
                 {5, 5, 5, 2, 2, 3, 4}},
        // The rating chosen before the command is stored into the entry shown, the last, first.
        WalkCase{"SelectionBeforeTheCommandCarriesIntoEntryOne",
                 {0, 0, 4, 0, 0, 0, 0},
                 5,
                 Bar{1, 35, 19},
                 {1, 1, 4, 4, 4, 4, 1}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// What was typed into the entry shown is stored before the walk shows entry 1; with too few entries the
// command changes nothing, and the typing stays in the window, not yet stored.
TEST_F(LifeGraphTest, TextTypedBeforeIsStoredByTheWalk) {
    for (const int entries : {5, 6}) {
        SCOPED_TRACE(entries);
        openJournal(std::vector<int16_t>(entries, 4));
        const std::string before = window_.journal();
        auto* text = child<QPlainTextEdit>("Text3");
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral(", typed"));
        if (entries < 6) window_.host.expectMessage(kTooFew);

        lifeGraph();

        const std::string typedLast = testing_support::storedText(window_.journal(), entries);
        if (entries < 6) {
            EXPECT_EQ(window_.journal(), before);
            EXPECT_EQ(text->toPlainText(), QStringLiteral("Day 5, typed"));
        } else {
            EXPECT_EQ(typedLast.substr(0, 12), "Day 6, typed");
            EXPECT_EQ(text->toPlainText(), QStringLiteral("Day 6, typed"));
        }
        window_.form.reset();
    }
}

struct CloseCase {
    const char* name;
    void (*close)(graph::Form2&);
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class LifeGraphClose : public LifeGraphTest, public testing::WithParamInterface<CloseCase> {};

// Exit Graph and the frame's close box both bring the journal window back at the last entry and unload the
// graph window; the next Life-Graph draws on a fresh one.
TEST_P(LifeGraphClose, BringsTheJournalWindowBack) {
    openJournal({2, 3, 4, 5, 1, 2, 3, 4});
    lifeGraph();
    QPointer<graph::Form2> first = graphWindow();
    ASSERT_NE(first, nullptr);

    GetParam().close(*first);

    EXPECT_EQ(graphWindow(), nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().currentEntry(), 8);
    EXPECT_EQ(child<QPlainTextEdit>("Text3")->toPlainText(), QStringLiteral("Day 8"));
    EXPECT_TRUE(form().windowTitle().endsWith(QStringLiteral("Entry  8/ 8")));

    lifeGraph();
    graph::Form2* second = graphWindow();
    ASSERT_NE(second, nullptr);
    const auto* bar = second->findChild<controls::ProgressBar*>(QStringLiteral("ProgressBar1"));
    EXPECT_EQ(bar->value(), 1 + 2 + 3 + 4 + 5 + 1 + 2 + 3);
    EXPECT_FALSE(form().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LifeGraphClose,
    testing::Values(CloseCase{"ExitGraph",
                              [](graph::Form2& w) {
                                  w.findChild<controls::Command3D*>(QStringLiteral("SSCommand1"))->click();
                              }},
                    // What the window system does on the close box or the window menu's Close.
                    CloseCase{"CloseBox", [](graph::Form2& w) { w.windowHandle()->close(); }}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// A 16-bit total wraps past 6,554 entries rated Very Good; the bar must still show the true total.
TEST_F(LifeGraphTest, LongJournalDrawsItsTrueTotal) {
    openJournal(std::vector<int16_t>(7000, 5));
    lifeGraph();
    graph::Form2* shown = graphWindow();
    ASSERT_NE(shown, nullptr);
    const auto* bar = shown->findChild<controls::ProgressBar*>(QStringLiteral("ProgressBar1"));
    EXPECT_EQ((Bar{bar->minimum(), bar->maximum(), bar->value()}), (Bar{1, 35000, 1 + 5 * 6999}));
}

}  // namespace
