// The graph window on its own, over a stand-in journal window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>

#include "controls/picture_box.h"
#include "controls/progress_bar.h"
#include "graph/form2.h"
#include "graph/journal_view.h"

namespace {

// The graph window's layout needs no journal behind it.
class NoJournal : public graph::JournalView {
public:
    int32_t entryCount() const override { return 6; }
    ShownSelections showEveryEntry() override { return {}; }
    void whileBusy(const std::function<void()>& work) override { work(); }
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
    for (const Tick& t :
         {Tick{"Line5", "Label6", false}, Tick{"Line4", "Label5", false}, Tick{"Line3", "Label4", false},
          Tick{"Line2", "Label3", false}, Tick{"Line1", "Label2", true}}) {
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

// A screen reader is told the total in words: the ends of the scale and the word whose tick the end of
// the filled part lies nearest, as a person sees it; the scale's words label the bar.
TEST(Form2, ResultInWordsNamesTheNearestWordOfTheScale) {
    NoJournal journal;
    graph::Form2 window(journal);
    auto* bar = window.findChild<controls::ProgressBar*>(QStringLiteral("ProgressBar1"));
    bar->setMinimum(1);
    bar->setMaximum(30);
    struct Case {
        int32_t total;
        const char* nearest;
    };
    for (const Case& c : {Case{1, "Very Bad"}, Case{6, "Very Bad"}, Case{12, "Bad"}, Case{16, "Average"},
                          Case{23, "Good"}, Case{30, "Very Good"}}) {
        SCOPED_TRACE(c.total);
        bar->setValue(c.total);
        window.describeResult();
        const QString expected =
            QStringLiteral("%1 on a scale from 1 to 30, nearest %2").arg(c.total).arg(c.nearest);
        EXPECT_EQ(window.resultText(), expected);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Description), expected);
    }
    QStringList labels;
    for (const auto& [label, relation] :
         QAccessible::queryAccessibleInterface(bar)->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Average"), QStringLiteral("Bad"), QStringLiteral("Good"),
                                   QStringLiteral("Very Bad"), QStringLiteral("Very Good")}));
}

}  // namespace
