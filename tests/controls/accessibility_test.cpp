// What our own controls tell a screen reader, read through Qt's accessibility interfaces as the bridge to
// the accessibility bus reads them. The end-to-end test reads the same over the real bus, with the events
// of a change; this one covers what that cannot reach cheaply: a disabled image, a screen reader trying to
// set a bar, and the panels going with their bar.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QWidget>
#include <memory>
#include <vector>

#include "controls/clickable_image.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"

namespace {

TEST(Accessibility, StatusBarPanelsAreLabelsWithTheirTexts) {
    auto window = std::make_unique<QWidget>();
    auto* bar = new controls::StatusBar(window.get());
    bar->setGeometry(0, 0, 635, 26);
    bar->setPanelText(1, QStringLiteral(" 3/ 12"));
    bar->setPanelText(2, QStringLiteral("Thursday"));
    bar->setPanelText(3, QStringLiteral("3/5/26"));

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::StatusBar);
    ASSERT_EQ(iface->childCount(), 3);
    const QStringList texts = {QStringLiteral(" 3/ 12"), QStringLiteral("Thursday"),
                               QStringLiteral("3/5/26")};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* panel = iface->child(i);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->role(), QAccessible::StaticText);
        EXPECT_EQ(panel->text(QAccessible::Name), texts[i]);
        EXPECT_EQ(panel->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(panel), i);
        // The same interface every time, so that a screen reader's path to it holds.
        EXPECT_EQ(iface->child(i), panel);
    }
    bar->setPanelText(1, QStringLiteral(" 4/ 12"));
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral(" 4/ 12"));

    // The panels go with their bar; asking for them afterwards finds nothing (and ASan sees no stale one).
    const QAccessible::Id first = QAccessible::uniqueId(iface->child(0));
    delete bar;
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr);
}

// A screen reader is given the bar's fill from an empty bar, 0 to maximum - minimum, since Orca takes
// value / (maximum - minimum) for the percent it says: a bar from 1 to 6 at 6 must be heard as 100 percent,
// not 120. A value outside the range is given at the nearer end, as it is drawn.
TEST(Accessibility, ProgressBarGivesItsFillFromZero) {
    struct Case {
        int32_t minimum, maximum, value;
        int expectedMaximum, expectedValue;
    };
    const Case cases[] = {{1, 30, 16, 29, 15}, {1, 6, 6, 5, 5}, {1, 6, 1, 5, 0},
                          {1, 1, 1, 0, 0},     {1, 5, 7, 4, 4}, {1, 5, 0, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.value);
        controls::ProgressBar bar;
        bar.setMinimum(c.minimum);
        bar.setMaximum(c.maximum);
        bar.setValue(c.value);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface* value = iface->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), c.expectedMaximum);
        EXPECT_EQ(value->currentValue().toInt(), c.expectedValue);
        // A screen reader cannot move the bar.
        value->setCurrentValue(3);
        EXPECT_EQ(bar.value(), c.value);
    }
}

// The press action clicks the image once the request is answered; a disabled image runs nothing, as a
// click on it runs nothing.
TEST(Accessibility, ImageIsAButtonWhosePressRunsItsCommand) {
    QWidget window;
    auto* image =
        new controls::ClickableImage(QStringLiteral("notebook"), QStringLiteral("New entry"), &window);
    image->setAccessibleDescription(QStringLiteral("Selecting this will add a new entry"));
    QSignalSpy clicks(image, &controls::ClickableImage::clicked);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(image);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("New entry"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Selecting this will add a new entry"));
    EXPECT_FALSE(iface->state().focusable);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList(QAccessibleActionInterface::pressAction()));

    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.count(), 1);

    image->setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.count(), 1);
}

// Every message the toolkit logs while a test runs, to be looked at afterwards.
class LoggedMessages {
public:
    LoggedMessages() {
        messages().clear();
        previous_ = qInstallMessageHandler(&LoggedMessages::log);
    }
    ~LoggedMessages() { qInstallMessageHandler(previous_); }
    static std::vector<QString>& messages() {
        static std::vector<QString> logged;
        return logged;
    }

private:
    static void log(QtMsgType, const QMessageLogContext&, const QString& message) {
        messages().push_back(message);
    }
    QtMessageHandler previous_;
};

// A screen reader handles the events of a change after the text has changed again, and asks at the offsets
// of the text it had: the text box answers within the text it holds now, and the toolkit warns of nothing.
TEST(Accessibility, TextBoxAnswersStaleOffsetsWithinItsText) {
    controls::TextBox box;
    box.resize(300, 200);
    box.show();
    box.setPlainText(QStringLiteral("A longer entry that was there before"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = iface->textInterface();
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(editable, nullptr);
    box.setPlainText(QStringLiteral("Short.\nTwo"));

    const LoggedMessages logged;
    int start = -1, end = -1;
    for (int offset : {11, 12, 36, 40, -5}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(text->text(0, offset), offset < 0 ? QString() : QStringLiteral("Short.\nTwo"));
        EXPECT_EQ(text->text(offset, offset + 3), QString());
        for (auto boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
              QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary}) {
            text->textAtOffset(offset, boundary, &start, &end);
            EXPECT_TRUE(start >= 0 && end <= 10) << boundary << ": " << start << ".." << end;
            text->textBeforeOffset(offset, boundary, &start, &end);
            text->textAfterOffset(offset, boundary, &start, &end);
        }
        text->characterRect(offset);
        text->attributes(offset, &start, &end);
        text->setCursorPosition(offset);
        EXPECT_EQ(text->cursorPosition(), offset < 0 ? 0 : 10);
        text->setSelection(0, 0, offset);
        text->addSelection(offset, offset + 2);
        text->scrollToSubstring(offset, offset + 2);
        editable->deleteText(offset, offset + 2);
        EXPECT_EQ(box.toPlainText(), QStringLiteral("Short.\nTwo"));
    }
    EXPECT_EQ(LoggedMessages::messages(), std::vector<QString>());

    // Within the text: the shown lines, and text put in through the box's own filter of typing.
    EXPECT_EQ(text->characterCount(), 10);
    EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("Short.\n"));
    EXPECT_EQ(text->textAfterOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("Two"));
    EXPECT_EQ(text->textBeforeOffset(8, QAccessible::LineBoundary, &start, &end), QStringLiteral("Short.\n"));
    box.setInputFilter([](const QString& in) { return in.toUpper(); });
    editable->insertText(7, QStringLiteral("no "));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Short.\nNO Two"));
    editable->replaceText(0, 5, QStringLiteral("long"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("LONG.\nNO Two"));
}

}  // namespace
