/*
 * Notes what the program shows and does instead of showing it. A dialog passes through record(),
 * which stores it whole and adds its text to the list that also takes the beeps, so the order
 * between the two can be tested. Ending the program merely sets flags, and the caller runs on.
 * AnsweringHost records first and then returns a fixed answer at once.
 */
#include "tests/support/recording_host.h"

#include <QCursor>
#include <QGuiApplication>

namespace testing_support {

QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 5), QTime(10, 30)); }

// GoogleTest finds this by its name and argument type and uses it to print a dialog in a failed
// comparison.
void PrintTo(const ShownDialog& d, std::ostream* out) {
    *out << (d.kind == ShownDialog::Kind::Input ? "input \"" : "message \"") << d.text.toStdString()
         << "\" | \"" << d.title.toStdString() << "\" | icon " << static_cast<int>(d.icon) << " buttons "
         << static_cast<int>(d.buttons) << (d.masked ? " masked" : "") << (d.busy ? " busy" : "");
}

RecordingHost::RecordingHost(QString folder) : folder_(std::move(folder)), now_(fixedNow()) {}

void RecordingHost::record(ShownDialog dialog) {
    // Read at this moment, over whatever the caller set, so record() must run while the dialog
    // would be open.
    dialog.busy = QGuiApplication::overrideCursor() != nullptr;
    // Copied before the next line moves the dialog away.
    events_.push_back(dialog.text);
    dialogs_.push_back(std::move(dialog));
}

void RecordingHost::beep() {
    ++beeps_;
    events_.push_back(QStringLiteral("beep"));
}

void RecordingHost::endProgram() { ended_ = true; }

void RecordingHost::endProgramAfterFailure() {
    ended_ = true;
    exitStatus_ = 1;
}

platform::MessageAnswer AnsweringHost::messageBox(QWidget*, const QString& text, const QString& title,
                                                  platform::MessageIcon icon,
                                                  platform::MessageButtons buttons) {
    record({ShownDialog::Kind::Message, text, title, icon, buttons, false});
    return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::Yes
                                                      : platform::MessageAnswer::Ok;
}

QString AnsweringHost::inputBox(QWidget*, const QString& prompt, const QString& title, bool masked) {
    record({ShownDialog::Kind::Input, prompt, title, platform::MessageIcon::None,
            platform::MessageButtons::Ok, masked});
    return inputAnswer_;
}

}  // namespace testing_support
