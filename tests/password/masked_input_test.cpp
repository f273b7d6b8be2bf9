#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "platform/real_host.h"

namespace {

// The real input dialog of the password prompts: what is typed must not show.
TEST(MaskedInput, RealDialogHidesTheTypingAndReturnsIt) {
    bool checked = false;
    QTimer::singleShot(0, [&checked] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        auto* line = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
        if (line == nullptr) {
            ADD_FAILURE() << "no input dialog with a line edit";
            if (modal) modal->close();  // so that a failure does not hang the test
            return;
        }
        EXPECT_EQ(line->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("PASSWORD GATE"));
        QTest::keyClicks(line, QStringLiteral("Zebra 7"));
        checked = true;
        dialog->accept();
    });

    platform::RealHost host;
    const QString typed = host.inputBox(nullptr, QStringLiteral("Enter password:"),
                                        QStringLiteral("PASSWORD GATE"), /*masked=*/true);
    EXPECT_TRUE(checked);
    EXPECT_EQ(typed, QStringLiteral("Zebra 7"));
}

}  // namespace
