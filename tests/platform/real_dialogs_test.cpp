// The real dialogs, answered the way a person would: a zero-delay timer finds the modal dialog that the
// host opened, checks what it shows and presses a button.
#include "platform/real_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

// Runs `answer` on the dialog that is modal once the event loop of `open` runs; the dialog is closed
// afterwards whatever the checks found, so a failing test cannot hang.
template <typename Dialog, typename Result>
Result answerWith(const std::function<void(Dialog&)>& answer, const std::function<Result()>& open) {
    // The timer callback sets this by reference from inside `open`, and it is read once `open` has
    // returned.
    bool answered = false;
    // Queued before `open` is called, because `open` blocks in the dialog's own event loop and
    // nothing after it runs until the dialog is gone.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The cast gives null both for a widget of another type and for no modal widget at all, so
        // one check covers the two.
        auto* dialog = qobject_cast<Dialog*>(modal);
        EXPECT_NE(dialog, nullptr) << "the modal widget is not the expected dialog";
        if (dialog != nullptr) {
            // Set before the checks run: an ASSERT that fails in `answer` returns from that
            // function alone, and the dialog still counts as found.
            answered = true;
            answer(*dialog);
        }
        // A button click has already hidden the dialog. One still visible is of another type or
        // was left open by its checks, and `open` would wait on it for good.
        if (modal != nullptr && modal->isVisible()) modal->close();
    });
    const Result result = open();
    EXPECT_TRUE(answered);
    return result;
}

// One row of the table: what the host is asked for, what the Qt box must then show, which button
// is pressed and what the host must give back.
struct BoxCase {
    // Becomes the end of the test's name, where googletest takes only letters, digits and
    // underscores.
    const char* name;
    MessageIcon icon;
    MessageButtons buttons;
    QMessageBox::Icon shownIcon;
    QMessageBox::StandardButtons shownButtons;
    // Has to be one of `shownButtons`, as the box has no button to click otherwise.
    QMessageBox::StandardButton pressed;
    MessageAnswer answer;
};

class RealMessageBox : public testing::TestWithParam<BoxCase> {};

TEST_P(RealMessageBox, ShowsTitleTextIconAndButtonsAndReturnsTheAnswer) {
    const BoxCase& c = GetParam();
    platform::RealHost host;
    const QString text = QStringLiteral("You are at the end of the journal.");
    const QString title = QStringLiteral("Wendle Journal 95");
    const MessageAnswer answer = answerWith<QMessageBox, MessageAnswer>(
        [&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), title);
            EXPECT_EQ(box.text(), text);
            EXPECT_EQ(box.icon(), c.shownIcon);
            // The whole set is compared, so a button too many fails as well as one missing.
            EXPECT_EQ(box.standardButtons(), c.shownButtons);
            // Null when the box lacks that standard button. The ASSERT then leaves only this
            // lambda, and answerWith closes the box.
            QAbstractButton* button = box.button(c.pressed);
            ASSERT_NE(button, nullptr);
            button->click();
        },
        [&] { return host.messageBox(nullptr, text, title, c.icon, c.buttons); });
    EXPECT_EQ(answer, c.answer);
}

// The icons are tried with Ok alone and the two answers without an icon. For "No", None and YesNo
// must show NoIcon with Yes and No, and the click on No must come back as MessageAnswer::No.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RealMessageBox,
    testing::Values(BoxCase{"Plain", MessageIcon::None, MessageButtons::Ok, QMessageBox::NoIcon,
                            QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
                    BoxCase{"Exclamation", MessageIcon::Exclamation, MessageButtons::Ok, QMessageBox::Warning,
                            QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
                    BoxCase{"Critical", MessageIcon::Critical, MessageButtons::Ok, QMessageBox::Critical,
                            QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
                    BoxCase{"Yes", MessageIcon::None, MessageButtons::YesNo, QMessageBox::NoIcon,
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, MessageAnswer::Yes},
                    BoxCase{"No", MessageIcon::None, MessageButtons::YesNo, QMessageBox::NoIcon,
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, MessageAnswer::No}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder's name is shown as it is written, never taken for formatting: a name with what looks like
// markup would otherwise show another path than the one that exists. The same for an input box's prompt.
const QString kMarkup = QStringLiteral("The journal in /home/a/<b>bold &amp; wide is already open.");

// The labels of the dialog that show `text`: exactly one, and in plain text.
void expectShownAsWritten(const QWidget& dialog, const QString& text) {
    int shown = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() != text) continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(shown, 1);
}

TEST(RealMessageBox, ShowsMarkupInTheTextAsWritten) {
    platform::RealHost host;
    answerWith<QMessageBox, MessageAnswer>(
        [&](QMessageBox& box) {
            expectShownAsWritten(box, kMarkup);
            box.button(QMessageBox::Ok)->click();
        },
        [&] {
            return host.messageBox(nullptr, kMarkup, QStringLiteral("Wendle Journal 95"),
                                   MessageIcon::Critical, MessageButtons::Ok);
        });
}

TEST(RealInputBox, ShowsMarkupInThePromptAsWritten) {
    platform::RealHost host;
    answerWith<QInputDialog, QString>(
        [&](QInputDialog& dialog) {
            expectShownAsWritten(dialog, kMarkup);
            dialog.reject();
        },
        [&] { return host.inputBox(nullptr, kMarkup, QStringLiteral("Search"), false); });
}

// A question is answered No by closing it, by Escape, and by Enter: a key pressed without looking, or
// held down as the box comes up, never confirms.
TEST(RealYesNoBox, ClosedEscapeOrEnterIsNo) {
    platform::RealHost host;
    const std::pair<const char*, std::function<void(QMessageBox&)>> ways[] = {
        {"closed", [](QMessageBox& box) { box.close(); }},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"Enter",
         [](QMessageBox& box) {
             // Checked apart from the key press: had Enter done nothing, answerWith would close
             // the box and the answer would be No all the same.
             EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
             QTest::keyClick(&box, Qt::Key_Return);
         }},
    };
    for (const auto& [way, answerIt] : ways) {
        SCOPED_TRACE(way);
        const MessageAnswer answer = answerWith<QMessageBox, MessageAnswer>(answerIt, [&] {
            return host.messageBox(nullptr, QStringLiteral("Delete?"), QStringLiteral("Wendle Journal 95"),
                                   MessageIcon::None, MessageButtons::YesNo);
        });
        EXPECT_EQ(answer, MessageAnswer::No);
    }
}

TEST(RealInputBox, ShowsPromptAndTitleAndReturnsTheTextOrEmptyOnCancel) {
    platform::RealHost host;
    const QString prompt = QStringLiteral("Enter the text to search for:");
    const QString title = QStringLiteral("Search");
    // Used for both dialogs below, each call opening a new one. The final false goes with the
    // Normal echo mode checked below, where typed text is readable.
    auto open = [&] { return host.inputBox(nullptr, prompt, title, false); };
    const QString typed = answerWith<QInputDialog, QString>(
        [&](QInputDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), title);
            EXPECT_EQ(dialog.labelText(), prompt);
            // The line edit is a child widget that QInputDialog makes for itself, so it is looked
            // up by type.
            auto* line = dialog.findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->echoMode(), QLineEdit::Normal);
            EXPECT_EQ(line->text(), QString());
            line->setText(QStringLiteral("rain"));
            dialog.accept();
        },
        open);
    EXPECT_EQ(typed, QStringLiteral("rain"));

    // Text is typed before the cancel, so that an empty result shows it was dropped and not merely
    // that nothing was entered.
    const QString cancelled = answerWith<QInputDialog, QString>(
        [](QInputDialog& dialog) {
            dialog.findChild<QLineEdit*>()->setText(QStringLiteral("typed, then cancelled"));
            dialog.reject();
        },
        open);
    // QString compares a null and an empty string as equal, so either one passes.
    EXPECT_EQ(cancelled, QString());
}

}  // namespace
