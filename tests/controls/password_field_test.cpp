// What a screen reader reads of a line edit that hides a password. The change events it sends while the
// password is typed leave only where a bridge to the accessibility bus is active, which the offscreen
// platform of these tests has not: password_speech.sh hears those through Orca and a listener on the bus.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

namespace {

// One key a character, with the character as the key's text, as a keyboard layout that has it sends it.
void type(QWidget* field, const QString& text) {
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

TEST(PasswordField, ItsInterfaceReadsNothingOfThePassword) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setEchoMode(QLineEdit::Password);
    window.show();
    field->setFocus();
    type(field, QStringLiteral("Gr\u00FC\u00DF dich"));
    ASSERT_EQ(field->text(), QStringLiteral("Gr\u00FC\u00DF dich"));

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(iface, nullptr);
    // A password field, which a screen reader names as such and whose keys it does not echo.
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().passwordEdit);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    int start = 0, end = 0;
    QString read = iface->text(QAccessible::Value) + iface->text(QAccessible::Name) +
                   text->text(0, text->characterCount());
    for (int at = 0; at <= 9; ++at) {
        read += text->textAtOffset(at, QAccessible::CharBoundary, &start, &end);
        read += text->textAtOffset(at, QAccessible::WordBoundary, &start, &end);
        read += text->textBeforeOffset(at, QAccessible::CharBoundary, &start, &end);
        read += text->textAfterOffset(at, QAccessible::CharBoundary, &start, &end);
    }
    const QString letters = QStringLiteral("Gr\u00FC\u00DFdich");
    for (QChar typed : letters) EXPECT_FALSE(read.contains(typed)) << read.toStdString();
}

}  // namespace
