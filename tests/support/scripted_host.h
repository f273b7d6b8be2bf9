#pragma once

#include <QDateTime>
#include <QString>
#include <deque>
#include <vector>

#include "platform/host.h"

namespace testing_support {

// One dialog the program opened, as the user saw it.
struct ShownDialog {
    enum class Kind { Message, Input };
    Kind kind = Kind::Message;
    QString text;  // the message, or the input dialog's prompt
    QString title;
    platform::MessageIcon icon = platform::MessageIcon::None;
    platform::MessageButtons buttons = platform::MessageButtons::Ok;
    bool masked = false;
};

// The host for tests: a script of the dialogs a test expects, each with its answer, a fixed clock and a
// temporary folder. It records every dialog, beep and end of the program; a dialog that the script does
// not expect fails the test where it is opened.
class ScriptedHost : public platform::Host {
public:
    explicit ScriptedHost(QString folder);

    // Expect a message box with this text next; answer it with `answer`.
    ScriptedHost& expectMessage(const QString& text, platform::MessageAnswer answer = platform::MessageAnswer::Ok);
    // Expect an input dialog with this prompt next; answer it with `answer` ("" is Cancel).
    ScriptedHost& expectInput(const QString& prompt, const QString& answer);

    void setNow(const QDateTime& now) { now_ = now; }

    const std::vector<ShownDialog>& dialogs() const { return dialogs_; }
    // The texts of the dialogs shown so far, in order, and forgets them.
    std::vector<QString> takeTexts();
    int beeps() const { return beeps_; }
    // Beeps and dialogs in the order they came: "beep", or the dialog's text.
    const std::vector<QString>& events() const { return events_; }
    bool ended() const { return ended_; }
    // The exit status the real host would give: 0, or 1 once the program was ended after a failure.
    int exitStatus() const { return exitStatus_; }
    // Whether every expected dialog has come.
    bool scriptDone() const { return script_.empty(); }

    platform::MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title,
                                       platform::MessageIcon icon, platform::MessageButtons buttons) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) override;
    void beep() override;
    QDateTime now() override { return now_; }
    QString folder() override { return folder_; }
    void endProgram() override;
    void endProgramAfterFailure() override;

private:
    struct Expected {
        ShownDialog::Kind kind;
        QString text;
        platform::MessageAnswer answer;
        QString input;
    };

    QString folder_;
    QDateTime now_;
    std::deque<Expected> script_;
    std::vector<ShownDialog> dialogs_;
    std::vector<QString> events_;
    int beeps_ = 0;
    bool ended_ = false;
    int exitStatus_ = 0;
};

// The fixed moment of the tests: Thursday, March 5, 2026, 10:30 local time.
QDateTime fixedNow();

}  // namespace testing_support
