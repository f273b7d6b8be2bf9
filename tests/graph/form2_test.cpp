// The graph window on its own, over a stand-in journal window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <string>
#include <vector>

#include "controls/picture_box.h"
#include "controls/progress_bar.h"
#include "graph/form2.h"
#include "graph/journal_view.h"
#include "graph/life_graph.h"
#include "tests/support/scripted_host.h"

namespace {

// The graph window's layout needs no journal behind it.
class NoJournal : public graph::JournalView {
public:
    int32_t entryCount() const override { return 6; }
    int32_t currentEntry() const override { return 6; }
    void goToEntry(int32_t) override {}
    void showCurrentEntry() override {}
    bool isOptionSelected(int) const override { return false; }
    ShownSelections showEveryEntry() override { return {}; }
    void hideJournal() override {}
    void showJournal() override {}
};

// Each tick stands under the middle of its label, the one for "Very Good" under its right end, and rises
// from the bar's top edge to just below the label.
TEST(Form2, TicksStandUnderTheirLabelsOnTheBar) {
    NoJournal journal;
    graph::Form2 window(journal);
    const QRect bar = window.findChild<controls::ProgressBar*>(QStringLiteral("ProgressBar1"))->geometry();
    struct Tick {
        const char* line;
        const char* label;
        bool underRightEnd;
    };
    for (const Tick& t : {Tick{"Line5", "Label6", false}, Tick{"Line4", "Label5", false},
                          Tick{"Line3", "Label4", false}, Tick{"Line2", "Label3", false},
                          Tick{"Line1", "Label2", true}}) {
        SCOPED_TRACE(t.line);
        const QRect line = window.findChild<controls::Line*>(QString::fromLatin1(t.line))->geometry();
        const auto* label = window.findChild<QLabel*>(QString::fromLatin1(t.label));
        const QRect text = label->geometry();
        EXPECT_EQ(line.width(), 1);
        EXPECT_EQ(line.bottom(), bar.top());
        EXPECT_GE(line.top(), text.bottom());
        EXPECT_LE(line.top() - text.bottom(), 8);
        const int under = t.underRightEnd ? text.right() : text.center().x();
        EXPECT_NEAR(line.x(), under, 1);
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask,
                  t.underRightEnd ? Qt::AlignRight : Qt::AlignHCenter);
    }
    // The bar spans the scale: from the left edge to the "Very Good" tick and a little beyond.
    EXPECT_EQ(bar.left(), 0);
    EXPECT_GT(bar.right(), window.findChild<controls::Line*>(QStringLiteral("Line1"))->x());
}

// What the bar's range was each time it told a screen reader of a new value.
std::vector<std::string> gValueChanges;

void recordValueChange(QAccessibleEvent* event) {
    if (event->type() != QAccessible::ValueChanged) return;
    if (const auto* bar = qobject_cast<const controls::ProgressBar*>(event->object())) {
        gValueChanges.push_back("value " + std::to_string(bar->value()) + " of " +
                                std::to_string(bar->minimum()) + " to " + std::to_string(bar->maximum()));
    }
}

// A journal of 7000 entries, each but the last shown with Very Good selected.
class LongJournal : public NoJournal {
public:
    int32_t entryCount() const override { return 7000; }
    int32_t currentEntry() const override { return 7000; }
    ShownSelections showEveryEntry() override { return {0, 6999, 0, 0, 0, 0}; }
};

// The total goes on the bar once the range can hold it: the minimum, then the maximum, then the value, so
// that the value a screen reader is told of lies within this journal's range.
TEST(DrawRatingTotal, SetsMinimumThenMaximumThenValue) {
    LongJournal journal;
    testing_support::ScriptedHost host(QString{});
    QPointer<graph::Form2> window;
    gValueChanges.clear();
    QAccessible::installUpdateHandler(recordValueChange);
    graph::LifeGraph(journal, host, nullptr, window);
    QAccessible::installUpdateHandler(nullptr);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(gValueChanges, (std::vector<std::string>{"value 34996 of 1 to 35000"}));
    delete window.data();
}

}  // namespace
