// What a person types or pastes into the entry is what the record then holds: every line break is CR LF,
// and a character the code page lacks is replaced in the box as it comes in, not only in the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <functional>

#include "controls/text_box.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::JournalTest;
using testing_support::storedText;

std::string hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) out += QString::asprintf("%02x ", c).toStdString();
    return out;
}

// The ways text comes into the box.
// One key a character, as a keyboard layout that has the letter sends it: with the character as the key's
// text.
void type(QWidget* box, const QString& text) {
    // Goes by UTF-16 code units, so an emoji would arrive as two half characters; the emoji cases
    // below go through compose and paste.
    for (QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(box, ch.toLatin1());
        } else {
            // QChar::toLatin1 gives 0 for a character outside Latin-1, such as ł, so the character
            // travels as the event's text under an unknown key.
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}
void paste(QWidget* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    // Pasting by the shortcut takes the text along the path of a user's Ctrl+V, the box's own key
    // handling included.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}
// Committed text arrives whole in one event with no key press, so a replacement tied to keys alone
// would miss it.
void compose(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}
void enter(QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }
// In Qt's own text editors this key inserts a line separator, U+2028, where plain Return starts a
// new paragraph.
void shiftEnter(QWidget* box) { QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier); }

// Gives each test a shown window and its entry text box. box_ is a control inside form_, so a test
// that replaces form_ must fetch box_ again before using it.
class TextInputTest : public JournalTest {
protected:
    void SetUp() override {
        form_ = start();
        form_->show();
        box_ = control<controls::TextBox>(*form_, "Text3");
        box_->setFocus();
    }

    // The entry's text field after Save, without the fill.
    std::string saved() {
        // Scripted before the trigger, because the save shows its message before trigger returns.
        host_.expectMessage(QStringLiteral("Entry Saved"));
        control<QAction>(*form_, "mnuFileSave")->trigger();
        EXPECT_TRUE(host_.scriptDone());
        std::string text = storedText(journal(), 1);
        // Trailing spaces count as fill, so a test cannot see a space at the end of its input. If
        // the field is all spaces, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // result is empty.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    std::unique_ptr<journal_window::Form1> form_;
    controls::TextBox* box_ = nullptr;
};

TEST_F(TextInputTest, EveryLineBreakTypedOrPastedIsStoredAsCrLf) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> input;
    } const cases[] = {
        {"Enter",
         [](QWidget* b) {
             type(b, "ab");
             enter(b);
             type(b, "cd");
         }},
        {"Shift+Enter",
         [](QWidget* b) {
             type(b, "ab");
             shiftEnter(b);
             type(b, "cd");
         }},
        {"pasted CR LF", [](QWidget* b) { paste(b, "ab\r\ncd"); }},
        {"pasted lone CR", [](QWidget* b) { paste(b, "ab\rcd"); }},
        {"pasted lone LF", [](QWidget* b) { paste(b, "ab\ncd"); }},
        {"pasted line separator", [](QWidget* b) { paste(b, QStringLiteral("ab\u2028cd")); }},
        {"pasted paragraph separator", [](QWidget* b) { paste(b, QStringLiteral("ab\u2029cd")); }},
        {"from an input method", [](QWidget* b) { compose(b, QStringLiteral("ab\u2028cd")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves all cases, so without this the input would join the text of the case
        // before.
        box_->clear();
        c.input(box_);
        // toPlainText gives a line feed for a paragraph end and for a line separator alike. This
        // shows that there is one break; the bytes below show how it is stored.
        EXPECT_EQ(box_->toPlainText(), QStringLiteral("ab\ncd"));
        EXPECT_EQ(hex(saved()), hex("ab\r\ncd"));
    }
}

TEST_F(TextInputTest, WhatTheBoxShowsAtOnceIsWhatIsStored) {
    using Input = void (*)(QWidget*, const QString&);
    struct Case {
        const char* name;
        Input input;
        const char* text;   // UTF-8
        const char* shown;  // UTF-8, at once
        std::string stored;
    } const cases[] = {
        {"typed l with stroke", type, "\xC5\x82", "l", "l"},
        {"typed z with acute", type, "\xC5\xBA", "z", "z"},
        {"typed o with double acute", type, "\xC5\x91", "o", "o"},
        {"typed euro sign", type, "\xE2\x82\xAC", "\xE2\x82\xAC", "\x80"},
        {"typed right single quote", type, "\xE2\x80\x99", "\xE2\x80\x99", "\x92"},
        {"typed e acute", type, "\xC3\xA9", "\xC3\xA9", "\xE9"},
        {"typed Cyrillic Zhe", type, "\xD0\x96", "?", "?"},
        {"typed e, then a combining acute", type, "e\xCC\x81", "\xC3\xA9", "\xE9"},
        {"typed q, then a combining acute", type, "q\xCC\x81", "q", "q"},
        {"emoji from an input method", compose, "\xF0\x9F\x98\x80", "?", "?"},
        {"pasted emoji, a surrogate pair", paste, "a\xF0\x9F\x98\x80z", "a?z", "a?z"},
        {"pasted Polish", paste, "\xC5\x81\xC3\xB3\x64\xC5\xBA", "L\xC3\xB3\x64z", "L\xF3\x64z"},
        {"pasted letter and combining mark", paste, "e\xCC\x81", "\xC3\xA9", "\xE9"},
        {"pasted Greek", paste, "\xCE\xB1\xCE\xB2", "??", "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_->clear();
        // type sends each character as its own event: for e and U+0301 the e is already in the box
        // when the mark arrives, and the two must still become one é.
        c.input(box_, QString::fromUtf8(c.text));
        // Read before saved() runs, so a character that only the save replaced would still be in
        // the box and fail here.
        EXPECT_EQ(box_->toPlainText(), QString::fromUtf8(c.shown));
        // The cursor must stand behind the text as replaced, or the next key would land in the
        // wrong place. The pasted emoji case comes in as 4 code units and is shown as "a?z", so
        // the position is 3.
        EXPECT_EQ(box_->textCursor().position(), QString::fromUtf8(c.shown).size());
        EXPECT_EQ(hex(saved()), hex(c.stored));
    }
}

TEST_F(TextInputTest, ReplacedTypingCanBeUndone) {
    type(box_, QString::fromUtf8("\xC5\x82\xC3\xB3\x64\xC5\xBA"));
    EXPECT_EQ(box_->toPlainText(), QString::fromUtf8("l\xC3\xB3\x64z"));
    QTest::keyClick(box_, Qt::Key_Z, Qt::ControlModifier);
    // The four keys, two of them replaced, must undo as one step: a single Ctrl+Z empties the box
    // and does not bring back the ł or ź.
    EXPECT_EQ(box_->toPlainText(), QString());
    QTest::keyClick(box_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Redo must bring back the replaced text, not the letters as they were typed.
    EXPECT_EQ(box_->toPlainText(), QString::fromUtf8("l\xC3\xB3\x64z"));
}

TEST_F(TextInputTest, ALoneLineFeedFromTheFileStaysAsItWas) {
    form_.reset();  // the journal is held by one window at a time
    // 0A and 0D each stand alone here, which input from a person never leaves in the record.
    writeJournal(testing_support::recordBytes("Monday", "", "a\nb\rc", 0));
    form_ = start();
    box_ = control<controls::TextBox>(*form_, "Text3");
    box_->moveCursor(QTextCursor::End);
    type(box_, "d");
    // Typing next to loaded text must not put that text through the change made to incoming text,
    // which would store both controls as 0D 0A. Only the byte of d is added.
    EXPECT_EQ(hex(saved()), hex("a\nb\rcd"));
}

}  // namespace
