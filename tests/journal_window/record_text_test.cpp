/*
 * Checks that a record's text bytes survive the trip through a text box, and that text coming in
 * from a person is first brought to what the record can hold. textFromField turns bytes into the
 * text the box is given, rawText reads the box's characters, and fieldFromText turns those back
 * into bytes; throughTextBox chains the three. The last test needs no box: textForEntry changes
 * the incoming text, and fieldFromText must then give the stored bytes. Bytes are mostly compared
 * as hex, so that control characters can be read in a failure.
 */
#include "journal_window/record_text.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <string>

namespace {

using journal_window::fieldFromText;
using journal_window::rawText;
using journal_window::textFromField;

// The way a record's text travels through the window: into the text box and back out of it.
std::string throughTextBox(QPlainTextEdit& box, const std::string& bytes) {
    box.setPlainText(textFromField(bytes));
    // Read with rawText because toPlainText hands back a no-break space as an ordinary space, and
    // byte A0 would return as 20.
    return fieldFromText(rawText(box));
}

std::string hex(const std::string& bytes) {
    std::string out;
    // The loop variable is unsigned so that byte E9 prints as e9; a negative char would widen to
    // int and print as ffffffe9.
    for (unsigned char c : bytes) out += QString::asprintf("%02x ", c).toStdString();
    return out;
}

TEST(RecordText, EveryByteComesBackThroughTheTextBox) {
    QPlainTextEdit box;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string bytes = std::string("a") + static_cast<char>(byte) + "z";
        const std::string back = throughTextBox(box, bytes);
        EXPECT_EQ(hex(back), hex(bytes));
    }
}

TEST(RecordText, AllBytesInOneTextComeBack) {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    bytes += bytes;  // each byte once after every other one, CR before LF and LF before CR included
    QPlainTextEdit box;
    EXPECT_EQ(hex(throughTextBox(box, bytes)), hex(bytes));
}

TEST(RecordText, LineBreaksAndLoneControls) {
    struct Case {
        const char* name;
        std::string bytes;
        int lines;  // what the text box shows
    } const cases[] = {
        {"CR LF is one line break", "rain\r\nsun", 2},
        {"two line breaks make an empty line", "a\r\n\r\nb", 3},
        {"line break at the end", "end\r\n", 2},
        {"lone LF", "a\nb", 1},
        {"lone CR", "a\rb", 1},
        {"LF CR", "a\n\rb", 1},
        {"CR CR LF", "a\r\r\nb", 2},
    };
    QPlainTextEdit box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(throughTextBox(box, c.bytes)), hex(c.bytes));
        // Only a CR LF pair may start a new line. In "a\r\r\nb" the first CR is a character of
        // line one and the pair after it makes line two, so the count is 2.
        EXPECT_EQ(box.document()->blockCount(), c.lines);
    }
}

TEST(RecordText, LineBreaksOfTheTextBoxAreStoredAsCrLf) {
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(fieldFromText(rawText(box)), "one\r\ntwo");
    // A plain line feed counts as a line break, so textFromField has to pass a lone 0A byte on as
    // some other character; otherwise the round trips above would return 0D 0A.
    EXPECT_EQ(fieldFromText(QStringLiteral("x\ny")), "x\r\ny");
}

TEST(RecordText, NoBreakSpaceStaysANoBreakSpace) {
    QPlainTextEdit box;
    const std::string bytes = "a\xA0z";
    box.setPlainText(textFromField(bytes));
    EXPECT_EQ(rawText(box), QStringLiteral("a\u00A0z"));
    EXPECT_EQ(fieldFromText(rawText(box)), bytes);
}

TEST(RecordText, CodePageCharactersBothWays) {
    // Windows-1252 has printable characters at 80 and 9F where Latin-1 has controls, so a plain
    // Latin-1 conversion fails here; E9 is the same in both.
    EXPECT_EQ(textFromField("\x80\x9F\xE9"), QStringLiteral("\u20AC\u0178\u00E9"));
    EXPECT_EQ(fieldFromText(QStringLiteral("\u20AC\u0178\u00E9")), "\x80\x9F\xE9");
    // A character the code page cannot hold is stored as a question mark.
    EXPECT_EQ(fieldFromText(QStringLiteral("a\u4E2Dz")), "a?z");
    // One character, even where it takes two UTF-16 code units.
    EXPECT_EQ(fieldFromText(QString::fromUtf8("a\U0001F600z")), "a?z");
}

}  // namespace

TEST(RecordText, WhatComesInIsWhatTheRecordWillHold) {
    // The d and b that follow a hex escape are written \x64 and \x62, since a bare one is itself a
    // hex digit and would be read into the escape.
    struct Case {
        const char* name;
        const char* typed;  // UTF-8
        const char* shown;  // UTF-8
        std::string stored;
    } const cases[] = {
        {"l with stroke", "\xC5\x82\xC3\xB3\x64\xC5\xBA", "l\xC3\xB3\x64z", "l\xF3\x64z"},  // łódź
        {"o with double acute", "\xC5\x91", "o", "o"},
        {"S with comma below", "\xC8\x98", "S", "S"},
        {"euro sign", "\xE2\x82\xAC", "\xE2\x82\xAC", "\x80"},
        {"right single quote", "\xE2\x80\x99", "\xE2\x80\x99", "\x92"},
        {"e acute", "\xC3\xA9", "\xC3\xA9", "\xE9"},
        {"Cyrillic Zhe", "\xD0\x96", "?", "?"},
        {"emoji, a surrogate pair", "a\xF0\x9F\x98\x80z", "a?z", "a?z"},
        {"e and a combining acute", "e\xCC\x81", "\xC3\xA9", "\xE9"},
        {"q and a combining acute", "q\xCC\x81", "q", "q"},
        {"ligature fi", "\xEF\xAC\x81", "fi", "fi"},
        {"the marker of a lone CR in the box", "\xEE\x80\x8D", "?", "?"},
        {"CR LF", "a\r\nb", "a\nb", "a\r\nb"},
        {"lone CR", "a\rb", "a\nb", "a\r\nb"},
        {"lone LF", "a\nb", "a\nb", "a\r\nb"},
        {"line separator", "a\xE2\x80\xA8\x62", "a\nb", "a\r\nb"},
        {"paragraph separator", "a\xE2\x80\xA9\x62", "a\nb", "a\r\nb"},
        {"tab and no-break space stay", "a\t\xC2\xA0\x62", "a\t\xC2\xA0\x62", "a\t\xA0\x62"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = journal_window::textForEntry(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        // The bytes are made from the shown text, not from the typed one. A lone CR coming in is
        // shown as a line feed and stored as 0D 0A, while a lone CR read from a record stays 0D.
        EXPECT_EQ(hex(fieldFromText(shown)), hex(c.stored));
    }
}
