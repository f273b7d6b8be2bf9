#pragma once

#include "journal/journal.h"
#include "platform/host.h"

namespace journal_window {

// The host as the journal window's commands see it. The program may end while one of its dialogs waits
// for an answer (a logout, a signal): that dialog's answer is then never acted on, since its command leaves
// by journal::Ended as the dialog returns; and no dialog opens once the program has ended. Ending the
// program through it ends the journal, whose ended state is the one the window goes by.
class EndingHost : public platform::Host {
public:
    EndingHost(platform::Host& host, journal::Journal& journal) : host_(host), journal_(journal) {}

    platform::MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title,
                                       platform::MessageIcon icon,
                                       platform::MessageButtons buttons) override {
        journal_.leaveIfEnded();
        const platform::MessageAnswer answer = host_.messageBox(parent, text, title, icon, buttons);
        journal_.leaveIfEnded();
        return answer;
    }
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) override {
        journal_.leaveIfEnded();
        QString answer = host_.inputBox(parent, prompt, title, masked);
        journal_.leaveIfEnded();
        return answer;
    }
    void showToCopy(QWidget* parent, const QString& text, const QString& toCopy,
                    const QString& title) override {
        journal_.leaveIfEnded();
        host_.showToCopy(parent, text, toCopy, title);
        journal_.leaveIfEnded();
    }
    void beep() override { host_.beep(); }
    QDateTime now() override { return host_.now(); }
    QString folder() override { return host_.folder(); }
    void endProgram() override {
        journal_.end();
        host_.endProgram();
    }
    void endProgramAfterFailure() override {
        journal_.end();
        host_.endProgramAfterFailure();
    }

private:
    platform::Host& host_;
    journal::Journal& journal_;
};

}  // namespace journal_window
