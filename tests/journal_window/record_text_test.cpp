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
    return fieldFromText(rawText(box));
}

std::string hex(const std::string& bytes) {
    std::string out;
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
        EXPECT_EQ(box.document()->blockCount(), c.lines);
    }
}

TEST(RecordText, LineBreaksOfTheTextBoxAreStoredAsCrLf) {
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(fieldFromText(rawText(box)), "one\r\ntwo");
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
    EXPECT_EQ(textFromField("\x80\x9F\xE9"), QStringLiteral("\u20AC\u0178\u00E9"));
    EXPECT_EQ(fieldFromText(QStringLiteral("\u20AC\u0178\u00E9")), "\x80\x9F\xE9");
    // A character the code page cannot hold is stored as a question mark.
    EXPECT_EQ(fieldFromText(QStringLiteral("a\u4E2Dz")), "a?z");
    // One character, even where it takes two UTF-16 code units.
    EXPECT_EQ(fieldFromText(QString::fromUtf8("a\U0001F600z")), "a?z");
}

}  // namespace
