#pragma once

#include "platform/host.h"

namespace journal_window {

// Thrown out of a dialog of EndingHost that returns after the program has ended.
struct EndedDuringDialog {};

// The host as the journal window's commands see it. The program may end while one of its dialogs waits
// for an answer (a logout, a signal): that dialog's answer is then never acted on, since its command leaves
// by EndedDuringDialog as the dialog returns; and no dialog opens once the program has ended.
class EndingHost : public platform::Host {
public:
    explicit EndingHost(platform::Host& host) : host_(host) {}

    platform::MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title,
                                       platform::MessageIcon icon,
                                       platform::MessageButtons buttons) override {
        leaveIfEnded();
        const platform::MessageAnswer answer = host_.messageBox(parent, text, title, icon, buttons);
        leaveIfEnded();
        return answer;
    }
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) override {
        leaveIfEnded();
        QString answer = host_.inputBox(parent, prompt, title, masked);
        leaveIfEnded();
        return answer;
    }
    void beep() override { host_.beep(); }
    QDateTime now() override { return host_.now(); }
    QString folder() override { return host_.folder(); }
    void endProgram() override {
        ended_ = true;
        host_.endProgram();
    }
    void endProgramAfterFailure() override {
        ended_ = true;
        host_.endProgramAfterFailure();
    }

private:
    void leaveIfEnded() const {
        if (ended_) throw EndedDuringDialog{};
    }

    platform::Host& host_;
    bool ended_ = false;
};

}  // namespace journal_window
