// Any bytes, any length, any rating: a journal is read without complaint and shown, never a crash.
#include <gtest/gtest.h>

#include <QLabel>
#include <random>

#include "controls/status_bar.h"
#include "journal_window/form1.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::JournalTest;

TEST_F(JournalTest, RandomJournalsAreShownAndLeftWhole) {
    std::mt19937 random(20260305);  // fixed, so a failure comes back on every run
    auto below = [&random](uint32_t bound) { return static_cast<uint32_t>(random() % bound); };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::string bytes(below(4 * 6057 + 201), '\0');
        for (char& b : bytes) b = static_cast<char>(below(256));
        // Records laid out whole, and their ratings anywhere in the 16-bit range, 0 to 5 most often.
        for (size_t at = 6055; at + 1 < bytes.size(); at += 6057) {
            const int16_t rating = below(2) ? static_cast<int16_t>(below(6)) : static_cast<int16_t>(random());
            bytes[at] = static_cast<char>(rating & 0xFF);
            bytes[at + 1] = static_cast<char>((rating >> 8) & 0xFF);
        }
        writeJournal(bytes);

        auto form = start();
        EXPECT_TRUE(host_.dialogs().empty());
        EXPECT_EQ(form->currentEntry(), form->entryCount());
        EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Wendle Journal Entry  ")));
        EXPECT_EQ(control<controls::StatusBar>(*form, "StatusBar1")->panelText(1),
                  QLatin1Char(' ') + QString::number(form->currentEntry()) + QStringLiteral("/ ") +
                      QString::number(form->entryCount()));
        const std::string shown = journal();
        EXPECT_GE(shown.size(), static_cast<size_t>(form->entryCount()) * 6057);
        // What the file holds now is what the window shows, so showing it again changes nothing.
        form->ShowEntry();
        EXPECT_EQ(journal(), shown);
    }
}

}  // namespace
