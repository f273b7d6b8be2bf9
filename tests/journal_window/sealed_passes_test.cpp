// The passes of the journal window over a sealed journal, clicked and keyed as a person does: the search
// and F3 over entries of any script in any letter case, and Life-Graph, which leaves a damaged entry as
// it lies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "controls/command3d.h"
#include "controls/progress_bar.h"
#include "graph/form2.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal::TextEntry;
using sealed_testing::journalOf;
using sealed_testing::kHeader;
using sealed_testing::kPassword;
using sealed_testing::kRecord;
using testing_support::JournalTest;
using testing_support::readBytes;
using testing_support::writeBytes;

const QString kPrompt = QStringLiteral("Enter text to search for");
const QString kDamaged = QStringLiteral(
    "Entry 3 of this journal is damaged and cannot be read. It is shown empty and stays as it is in the "
    "journal unless you type into it and save; the other entries are not affected.");

class SealedPasses : public JournalTest {
protected:
    std::string sealedPath() const { return folder_.file("entries.sealed"); }
    // The journal written, record `damaged` (if any) with one bit flipped, and the window opened on it.
    void open(const std::vector<TextEntry>& entries, int32_t damaged = 0) {
        std::string file = journalOf(entries);
        if (damaged != 0) {
            const size_t at = kHeader + (damaged - 1) * kRecord + 100;
            file[at] = static_cast<char>(file[at] ^ 1);
        }
        writeBytes(sealedPath(), file);
        host_.expectInput("Enter password:", QString::fromUtf8(kPassword));
        window_ = start();
        window_->show();
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
    }
    // The search, with the message it ends on, if any.
    void search(const QString& typed, const char* message = nullptr) {
        host_.expectInput(kPrompt, typed);
        if (message) host_.expectMessage(QString::fromUtf8(message));
        QTest::mouseClick(control<QWidget>(*window_, "cmdSearch"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window_->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<journal_window::Form1> window_;
};

TEST_F(SealedPasses, SearchAndF3FindEveryScriptInAnyCase) {
    open({{"Понедельник", "", "Шли вдоль РЕКИ до вечера", 4},
          {"Τρίτη", "", "Η θάλασσα ήταν ήσυχη", 3},
          {"Çarşamba", "", "İstanbul'da yağmur", 2},
          {"Donnerstag", "", "Durch die Straße 🚲", 5},
          {"Freitag", "", "In der STRAẞE wieder, und am Fluss: реки", 1}});
    struct Step {
        const char* typed;
        int32_t shown;        // the entry shown afterwards
        const char* message;  // the not-found message, if one comes
    };
    for (const Step& s : {Step{"реки", 1, nullptr}, Step{"ΉΣΥΧΗ", 2, nullptr}, Step{"istanbul", 3, nullptr},
                          Step{"straße ?", 4, nullptr}, Step{"strasse", 4, "Text : STRASSE not found!"},
                          Step{"ẞ", 4, nullptr}, Step{"[ф-х]", 4, "Text : [Ф-Х] not found!"}}) {
        SCOPED_TRACE(s.typed);
        search(QString::fromUtf8(s.typed), s.message);
        EXPECT_EQ(window_->currentEntry(), s.shown);
        EXPECT_TRUE(host_.scriptDone());
    }
    // The last search was for "[ф-х]", found nowhere; "ẞ" before it finds the sharp s in either form.
    search(QStringLiteral("ẞ"));
    EXPECT_EQ(window_->currentEntry(), 4);
    press(Qt::Key_F3);
    EXPECT_EQ(window_->currentEntry(), 5);
    host_.expectMessage(QStringLiteral("Text : ẞ not found!"));
    press(Qt::Key_F3);
    EXPECT_EQ(window_->currentEntry(), 5);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(window_->currentEntry(), 4);
    EXPECT_TRUE(host_.scriptDone());
}

// "*" would match even an empty text; the damaged entry shows nothing and is passed over, and neither the
// search nor Life-Graph writes over it.
TEST_F(SealedPasses, ADamagedEntryMatchesNothingAndLifeGraphLeavesIt) {
    open({{"", "", "один", 5},
          {"", "", "", 0},
          {"", "", "три", 5},
          {"", "", "  четыре ", 0},
          {"", "", "пять", 2},
          {"", "", "шесть", 0},
          {"", "", "семь", 0}},
         3);
    const std::string damaged = readBytes(sealedPath()).substr(kHeader + 2 * kRecord, kRecord);
    search(QStringLiteral("*"));
    EXPECT_EQ(window_->currentEntry(), 1);
    press(Qt::Key_F3);
    EXPECT_EQ(window_->currentEntry(), 2);
    press(Qt::Key_F3);
    EXPECT_EQ(window_->currentEntry(), 4);
    EXPECT_TRUE(host_.scriptDone());

    window_->findChild<controls::Command3D*>(QStringLiteral("cmdLifeGraph"))->click();
    QCoreApplication::processEvents();
    graph::Form2* graph = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* form2 = qobject_cast<graph::Form2*>(top); form2 && form2->isVisible()) graph = form2;
    }
    ASSERT_NE(graph, nullptr);
    // 1, then entries 1 to 6 as shown: 5, 5 carried, 5 (damaged, shown empty, the selection kept), 5, 5
    // carried, 2, 2 carried.
    EXPECT_EQ(graph->findChild<controls::ProgressBar*>(QStringLiteral("ProgressBar1"))->value(),
              1 + 5 + 5 + 5 + 5 + 2 + 2);
    graph->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(readBytes(sealedPath()).substr(kHeader + 2 * kRecord, kRecord), damaged);
    const auto stored = *sealed_testing::openAll(readBytes(sealedPath()));
    ASSERT_EQ(stored.size(), 7u);
    EXPECT_EQ(stored[3], (TextEntry{"", "", "четыре", 5}));
    EXPECT_EQ(stored[6], (TextEntry{"", "", "семь", 2}));
}

}  // namespace
