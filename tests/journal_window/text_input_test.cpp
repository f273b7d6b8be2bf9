// What a person types or pastes into the entry is what the record then holds: every line break is CR LF,
// and a character the code page lacks is replaced in the box as it comes in, not only in the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <memory>

#include "controls/announcer.h"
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
    for (QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(box, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}
// One key whose text is the whole of `text`, as X gives an emoji's key: one character, two code units.
void typeOneKey(QWidget* box, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
}
void paste(QWidget* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}
void compose(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}
void enter(QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }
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
        const char* told;  // the message after a paste or a drop, or nothing
    } const cases[] = {
        {"typed euro sign", type, "\xE2\x82\xAC", "\xE2\x82\xAC", "\x80", nullptr},
        {"typed right single quote", type, "\xE2\x80\x99", "\xE2\x80\x99", "\x92", nullptr},
        {"typed e acute", type, "\xC3\xA9", "\xC3\xA9", "\xE9", nullptr},
        {"typed e, then a combining acute", type, "e\xCC\x81", "\xC3\xA9", "\xE9", nullptr},
        {"composed e acute", compose, "\xC3\xA9", "\xC3\xA9", "\xE9", nullptr},
        {"pasted Polish", paste, "\xC5\x81\xC3\xB3\x64\xC5\xBA", "L\xC3\xB3\x64z", "L\xF3\x64z", nullptr},
        {"pasted letter and combining mark", paste, "e\xCC\x81", "\xC3\xA9", "\xE9", nullptr},
        {"pasted quotes, euro and accents", paste, "\xE2\x80\x9C\xC3\xA9t\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC",
         "\xE2\x80\x9C\xC3\xA9t\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC", "\x93\xE9t\xE9\x94 \x80", nullptr},
        {"pasted emoji, a surrogate pair", paste, "a\xF0\x9F\x98\x80z", "a?z", "a?z",
         "1 character of the text was put in as \"?\": the journal cannot keep \"\xF0\x9F\x98\x80\" "
         "(U+1F600). "
         "An entry holds the letters, digits and signs of Western European languages."},
        {"pasted Greek, one letter twice", paste, "\xCE\xB1\xCE\xB2\xCE\xB1", "???", "???",
         "3 characters of the text were put in as \"?\": the journal cannot keep \"\xCE\xB1\" (U+03B1), "
         "\"\xCE\xB2\" (U+03B2). An entry holds the letters, digits and signs of Western European "
         "languages."},
        {"pasted Cyrillic and Polish: only the lost are counted", paste, "\xC5\x82\xD0\xB6", "l?", "l?",
         "1 character of the text was put in as \"?\": the journal cannot keep \"\xD0\xB6\" (U+0436). "
         "An entry holds the letters, digits and signs of Western European languages."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_->clear();
        if (c.told != nullptr) host_.expectMessage(QString::fromUtf8(c.told));
        c.input(box_, QString::fromUtf8(c.text));
        QCoreApplication::processEvents();  // a paste is told of once it is in the box
        EXPECT_TRUE(host_.scriptDone());
        if (c.told != nullptr) {
            EXPECT_EQ(host_.dialogs().back().icon, platform::MessageIcon::Exclamation);
        }
        EXPECT_EQ(host_.beeps(), 0);
        EXPECT_EQ(box_->toPlainText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(box_->textCursor().position(), QString::fromUtf8(c.shown).size());
        EXPECT_EQ(hex(saved()), hex(c.stored));
    }
}

// A typed or composed character that the record cannot hold is not put in as "?" or as another letter:
// it beeps, adds nothing, and the hint line and a screen reader name it at once.
TEST_F(TextInputTest, ACharacterTheJournalCannotKeepIsToldAndNotTyped) {
    using Input = void (*)(QWidget*, const QString&);
    struct Case {
        const char* name;
        Input input;
        const char* text;  // UTF-8, typed after "ab"
        const char* told;  // UTF-8: the characters named
    } const cases[] = {
        {"typed Cyrillic", type, "\xD0\xB6", "\"\xD0\xB6\" (U+0436)"},
        {"typed Greek", type, "\xCE\xA9", "\"\xCE\xA9\" (U+03A9)"},
        {"typed l with stroke", type, "\xC5\x82", "\"\xC5\x82\" (U+0142)"},
        {"typed hot beverage", type, "\xE2\x98\x95", "\"\xE2\x98\x95\" (U+2615)"},
        {"typed q, then a combining acute", type, "\xCC\x81", "\"\xCC\x81\" (U+0301)"},
        {"typed emoji, one key", typeOneKey, "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\" (U+1F600)"},
        {"emoji from an input method", compose, "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\" (U+1F600)"},
        {"a word from an input method, kept letters and all", compose, "x\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xB0",
         "\"\xD0\xBF\" (U+043F), \"\xD0\xB0\" (U+0430)"},
    };
    auto* hint = control<QLabel>(*form_, "Label1");
    auto* announcer = control<controls::Announcer>(*form_, "announcer");
    int beeps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_->clear();
        type(box_, QStringLiteral("ab"));
        c.input(box_, QString::fromUtf8(c.text));
        EXPECT_EQ(host_.beeps(), ++beeps);
        EXPECT_EQ(box_->toPlainText(), QStringLiteral("ab"));
        const QString told = QStringLiteral(
                                 "The journal cannot keep %1. An entry holds the letters, digits and "
                                 "signs of Western European languages.")
                                 .arg(QString::fromUtf8(c.told));
        EXPECT_EQ(hint->text(), told);
        EXPECT_EQ(announcer->text(), told);
        type(box_, QStringLiteral("c"));
        EXPECT_EQ(hex(saved()), hex("abc"));
    }
}

// Every way a paste or a drop comes in tells of what came in as "?".
TEST_F(TextInputTest, EveryWayInTellsOfWhatCameInAsQuestionMarks) {
    const QString told = QStringLiteral(
        "1 character of the text was put in as \"?\": the journal cannot keep \"\u0436\" (U+0436). An entry "
        "holds the letters, digits and signs of Western European languages.");
    struct Case {
        const char* name;
        std::function<void(controls::TextBox*)> input;
    } const cases[] = {
        {"Ctrl+V",
         [](controls::TextBox* b) {
             QApplication::clipboard()->setText(QStringLiteral("a\u0436"));
             QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
         }},
        {"Shift+Insert",
         [](controls::TextBox* b) {
             QApplication::clipboard()->setText(QStringLiteral("a\u0436"));
             QTest::keyClick(b, Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"the context menu's Paste",
         [](controls::TextBox* b) {
             QApplication::clipboard()->setText(QStringLiteral("a\u0436"));
             std::unique_ptr<QMenu> menu(b->createStandardContextMenu());
             for (QAction* action : menu->actions()) {
                 if (action->objectName() == QStringLiteral("edit-paste")) action->trigger();
             }
         }},
        {"a drop",
         [](controls::TextBox* b) {
             QMimeData data;
             data.setText(QStringLiteral("a\u0436"));
             const QPoint at = b->cursorRect().center();
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(b->viewport(), &enter);
             QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(b->viewport(), &dropped);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_->clear();
        host_.expectMessage(told);
        c.input(box_);
        QCoreApplication::processEvents();
        EXPECT_TRUE(host_.scriptDone());
        EXPECT_EQ(box_->toPlainText(), QStringLiteral("a?"));
        EXPECT_EQ(hex(saved()), hex("a?"));
    }
}

// A combining mark typed after its letter puts the one letter they make in the letter's place; undone,
// the letter comes back as it was typed.
TEST_F(TextInputTest, AJoinedLetterCanBeUndone) {
    type(box_, QString::fromUtf8("l\xC3\xB3"
                                 "de\xCC\x81"));
    EXPECT_EQ(box_->toPlainText(), QString::fromUtf8("l\xC3\xB3\x64\xC3\xA9"));
    QTest::keyClick(box_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box_->toPlainText(), QString::fromUtf8("l\xC3\xB3"
                                                     "de"));
    QTest::keyClick(box_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box_->toPlainText(), QString::fromUtf8("l\xC3\xB3\x64\xC3\xA9"));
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
