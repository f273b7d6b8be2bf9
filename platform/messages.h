#pragma once

#include <QString>

#include "platform/host.h"

class QWidget;

namespace platform {

// The message boxes of the program, each kind with its icon and buttons, all under the application title.
// They go through the host, so a test that hands in its own host sees every one of them.

// A plain message: no icon, OK.
void inform(Host& host, QWidget* parent, const QString& text);
// A warning: the exclamation icon, OK.
void warn(Host& host, QWidget* parent, const QString& text);
// A question: no icon, Yes and No, No the default. True only for Yes; Enter or closing the box answers No.
bool ask(Host& host, QWidget* parent, const QString& question);
// A failure that ends the program: the critical icon, OK. Ending the program is the caller's step.
void critical(Host& host, QWidget* parent, const QString& text);

}  // namespace platform
