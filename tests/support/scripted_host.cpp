/*
 * Answers dialogs from a queue the test fills beforehand, in the order they are expected. A dialog
 * is recorded first and then compared with the front entry by kind and exact text; title, icon and
 * buttons are recorded but not compared. A match uses the entry up, while a mismatch fails the
 * test and leaves the entry waiting for a later dialog.
 */
#include "tests/support/scripted_host.h"

#include <gtest/gtest.h>

namespace testing_support {

ScriptedHost& ScriptedHost::expectMessage(const QString& text, platform::MessageAnswer answer) {
    script_.push_back({ShownDialog::Kind::Message, text, answer, {}});
    return *this;
}

ScriptedHost& ScriptedHost::whileOpen(std::function<void()> action) {
    // Belongs to the expectation added last, so it must follow one; with an empty script the
    // action is dropped.
    if (!script_.empty()) script_.back().whileOpen = std::move(action);
    return *this;
}

ScriptedHost& ScriptedHost::expectInput(const QString& prompt, const QString& answer) {
    script_.push_back({ShownDialog::Kind::Input, prompt, platform::MessageAnswer::Ok, answer});
    return *this;
}

platform::MessageAnswer ScriptedHost::messageBox(QWidget*, const QString& text, const QString& title,
                                                 platform::MessageIcon icon,
                                                 platform::MessageButtons buttons) {
    record({ShownDialog::Kind::Message, text, title, icon, buttons, false});
    if (script_.empty() || script_.front().kind != ShownDialog::Kind::Message ||
        script_.front().text != text) {
        ADD_FAILURE() << "unexpected message box: \"" << text.toStdString() << "\""
                      << (script_.empty() ? std::string(" (none expected)")
                                          : " (expected \"" + script_.front().text.toStdString() + "\")");
        // No where it is offered, so an unexpected question is not agreed to.
        return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                          : platform::MessageAnswer::Ok;
    }
    const platform::MessageAnswer answer = script_.front().answer;
    // Taken out before the entry is destroyed, and run after it is gone: the action may open a
    // dialog itself, which must then meet the next entry.
    const std::function<void()> action = std::move(script_.front().whileOpen);
    script_.pop_front();
    if (action) action();
    return answer;
}

QString ScriptedHost::inputBox(QWidget*, const QString& prompt, const QString& title, bool masked) {
    record({ShownDialog::Kind::Input, prompt, title, platform::MessageIcon::None,
            platform::MessageButtons::Ok, masked});
    if (script_.empty() || script_.front().kind != ShownDialog::Kind::Input ||
        script_.front().text != prompt) {
        ADD_FAILURE() << "unexpected input dialog: \"" << prompt.toStdString() << "\"";
        // The null string, the same as an input dialog that was cancelled.
        return {};
    }
    const QString answer = script_.front().input;
    const std::function<void()> action = std::move(script_.front().whileOpen);
    script_.pop_front();
    if (action) action();
    return answer;
}

}  // namespace testing_support
