// The text box holds what the record holds, 6000 bytes with a line break as two: typing past it beeps and
// adds nothing, a paste or a drop that does not fit is cut there and the message counts what was left out,
// and the box never shows more than the store keeps.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <string>

#include "controls/text_box.h"
#include "journal_window/record_text.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::JournalTest;
using testing_support::recordBytes;
using testing_support::storedText;

QString cut(int leftOut) {
    return QStringLiteral(
               "The text did not fit in the entry: %1 left out. An entry holds 6000 characters, and "
               "a line break takes two.")
        .arg(leftOut == 1 ? QStringLiteral("1 character was")
                          : QStringLiteral("%1 characters were").arg(leftOut));
}

void paste(QWidget* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}
void drop(QPlainTextEdit* box, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at = box->cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &dropped);
}

struct LimitCase {
    const char* name;
    std::string stored;  // the entry's text in the record before
    std::function<void(controls::TextBox*)> input;
    std::string after;  // the text field after Save, without the fill
    int beeps;
    int leftOut;  // characters the message counts; 0 for no message
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class TextLimit : public JournalTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(TextLimit, TheBoxHoldsWhatTheRecordHolds) {
    const LimitCase& c = GetParam();
    writeJournal(recordBytes("Monday", "", c.stored, 3));
    auto form = start();
    form->show();
    auto* box = control<controls::TextBox>(*form, "Text3");
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    if (c.leftOut != 0) host_.expectMessage(cut(c.leftOut));

    c.input(box);
    QCoreApplication::processEvents();  // the message comes once the paste is in the box

    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(host_.beeps(), c.beeps);
    if (c.leftOut != 0) EXPECT_EQ(host_.dialogs().back().icon, platform::MessageIcon::Exclamation);
    const QString shown = journal_window::rawText(*box);
    host_.expectMessage(QStringLiteral("Entry Saved"));
    control<QAction>(*form, "mnuFileSave")->trigger();
    std::string saved = storedText(journal(), 1);
    saved.erase(saved.find_last_not_of(' ') + 1);
    EXPECT_EQ(saved.size(), c.after.size());
    EXPECT_EQ(saved, c.after);
    // Nothing shown is cut at the store.
    EXPECT_EQ(journal_window::fieldFromText(shown), c.after);
}

const std::string k5999(5999, 'a');
const std::string k5998Lines = [] {
    std::string text;
    while (text.size() < 5995) text += "abc\r\n";
    return text + "abc";  // 5998 bytes, 1199 line breaks
}();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, TextLimit, testing::Values(
    LimitCase{"TypedUpToTheLimit", k5999, [](auto* b) { QTest::keyClick(b, 'b'); }, k5999 + "b", 0, 0},
    LimitCase{"TypedPastTheLimit", k5999, [](auto* b) { QTest::keyClicks(b, "bcd"); }, k5999 + "b", 2, 0},
    // A line break takes two of the one place left.
    LimitCase{"EnterWithOnePlaceLeft", k5999, [](auto* b) { QTest::keyClick(b, Qt::Key_Return); }, k5999, 1, 0},
    LimitCase{"EnterWithTwoPlacesLeft", k5998Lines, [](auto* b) { QTest::keyClick(b, Qt::Key_Return); },
        k5998Lines + "\r\n", 0, 0},
    LimitCase{"ComposedPastTheLimit", k5999, [](auto* b) {
        QInputMethodEvent event;
        event.setCommitString(QStringLiteral("xy"));
        QApplication::sendEvent(b, &event); }, k5999, 1, 0},
    // Typing over a selection gives its place back.
    LimitCase{"TypedOverASelectionOfAFullBox", std::string(6000, 'a'), [](auto* b) {
        b->selectAll(); QTest::keyClicks(b, "new"); }, "new", 0, 0},
    LimitCase{"PastedIntoAnEmptyEntry", "", [](auto* b) { paste(b, QString(7000, u'p')); },
        std::string(6000, 'p'), 0, 1000},
    // Line breaks count two, and one that does not fit whole is left out with what follows.
    LimitCase{"PastedLinesCutAtABreak", k5998Lines, [](auto* b) { paste(b, QStringLiteral("x\ny\nz")); },
        k5998Lines + "x", 0, 4},
    LimitCase{"PastedLinesThatFit", k5998Lines, [](auto* b) { paste(b, QStringLiteral("\n")); },
        k5998Lines + "\r\n", 0, 0},
    // "é" and "€" are one byte each; "ł" is stored as "l".
    LimitCase{"PastedOneByteCharacters", std::string(5997, 'a'), [](auto* b) {
        paste(b, QStringLiteral("\u00e9\u20ac\u0142\u00e9")); }, std::string(5997, 'a') + "\xe9\x80l", 0, 1},
    LimitCase{"PastedOverAFullBox", std::string(6000, 'a'), [](auto* b) {
        b->selectAll(); paste(b, QString(6000, u'b')); }, std::string(6000, 'b'), 0, 0},
    LimitCase{"DroppedPastTheLimit", k5999, [](auto* b) { drop(b, QStringLiteral("dropped")); },
        k5999 + "d", 0, 6}
), [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });
// clang-format on

// A record's text that is longer in the window than in the file cannot come from the file, but one that
// fills it does: it shows whole, and typing on beeps.
TEST_F(JournalTest, AFullRecordShowsWholeAndTypingOnBeeps) {
    writeJournal(recordBytes("Monday", "", std::string(3000, '\r') + std::string(3000, '\n'), 3));
    auto form = start();
    auto* box = control<controls::TextBox>(*form, "Text3");
    EXPECT_EQ(journal_window::storedLength(journal_window::rawText(*box)), 6000);
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, 'x');
    EXPECT_EQ(host_.beeps(), 1);
    EXPECT_EQ(journal_window::storedLength(journal_window::rawText(*box)), 6000);
}

}  // namespace
