#pragma once

#include "platform/host.h"

namespace platform {

// The host of the real program: Qt's message box and input dialog, the system beep, the local clock,
// the working directory, and the application's own exit.
class RealHost : public Host {
public:
    MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title, MessageIcon icon,
                             MessageButtons buttons) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) override;
    void showToCopy(QWidget* parent, const QString& text, const QString& toCopy,
                    const QString& title) override;
    void beep() override;
    QDateTime now() override;
    QString folder() override;
    void endProgram() override;
    void endProgramAfterFailure() override;

private:
    void endWith(int status);

    int exitStatus_ = 0;
};

}  // namespace platform
