#pragma once

#include <QDateTime>
#include <QString>
#include <ostream>
#include <string>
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
    bool busy = false;  // the busy cursor was up while the dialog waited for the user
    bool operator==(const ShownDialog&) const = default;
};

void PrintTo(const ShownDialog& dialog, std::ostream* out);

// The fixed moment of the tests: Thursday, March 5, 2026, 10:30 local time.
QDateTime fixedNow();

// What every fake host shares: a fixed clock, the journal's folder, and a record of every dialog, beep and
// end of the program. How a dialog is answered is the subclass's.
class RecordingHost : public platform::Host {
public:
    explicit RecordingHost(QString folder);
    explicit RecordingHost(const std::string& folder) : RecordingHost(QString::fromStdString(folder)) {}

    void setNow(const QDateTime& now) { now_ = now; }

    const std::vector<ShownDialog>& dialogs() const { return dialogs_; }
    // The text of the last dialog, or "" before the first.
    QString lastDialogText() const { return dialogs_.empty() ? QString() : dialogs_.back().text; }
    int beeps() const { return beeps_; }
    // Beeps and dialogs in the order they came: "beep", or the dialog's text.
    const std::vector<QString>& events() const { return events_; }
    bool ended() const { return ended_; }
    // The exit status the real host would give: 0, or 1 once the program was ended after a failure.
    int exitStatus() const { return exitStatus_; }

    void beep() override;
    QDateTime now() override { return now_; }
    QString folder() override { return folder_; }
    void endProgram() override;
    void endProgramAfterFailure() override;

protected:
    // Writes the dialog down, with whether the busy cursor is up.
    void record(ShownDialog dialog);

private:
    QString folder_;
    QDateTime now_;
    std::vector<ShownDialog> dialogs_;
    std::vector<QString> events_;
    int beeps_ = 0;
    bool ended_ = false;
    int exitStatus_ = 0;
};

// The host of the benchmarks, the screenshots and the tests that compare two runs of the program: every
// message box is answered OK (Yes where it asks yes or no), every input dialog with the input answer
// (empty, that is Cancel, unless set).
class AnsweringHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;

    void setInputAnswer(const QString& answer) { inputAnswer_ = answer; }

    platform::MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title,
                                       platform::MessageIcon icon, platform::MessageButtons buttons) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) override;

private:
    QString inputAnswer_;
};

}  // namespace testing_support
