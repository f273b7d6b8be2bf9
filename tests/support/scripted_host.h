#pragma once

#include <QString>
#include <deque>
#include <functional>

#include "tests/support/recording_host.h"

namespace testing_support {

// The host for tests: a script of the dialogs a test expects, each with its answer, a fixed clock and a
// temporary folder. It records every dialog, beep and end of the program; a dialog that the script does
// not expect fails the test where it is opened.
class ScriptedHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;

    // Expect a message box with this text next; answer it with `answer`.
    ScriptedHost& expectMessage(const QString& text,
                                platform::MessageAnswer answer = platform::MessageAnswer::Ok);
    // Expect an input dialog with this prompt next; answer it with `answer` ("" is Cancel).
    ScriptedHost& expectInput(const QString& prompt, const QString& answer);

    // Runs `action` while the dialog expected last is open, before its answer is given: as an event that
    // comes while a modal dialog waits for the user.
    ScriptedHost& whileOpen(std::function<void()> action);

    // Whether every expected dialog has come.
    bool scriptDone() const { return script_.empty(); }

    platform::MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title,
                                       platform::MessageIcon icon, platform::MessageButtons buttons) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) override;

private:
    struct Expected {
        ShownDialog::Kind kind;
        QString text;
        platform::MessageAnswer answer;
        QString input;
        std::function<void()> whileOpen;
    };

    std::deque<Expected> script_;
};

}  // namespace testing_support
