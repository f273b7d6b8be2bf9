/*
 * Each function makes one modal Host::messageBox call with a fixed icon and button set, and
 * returns once the host has an answer.
 */
#include "platform/messages.h"

namespace platform {

void inform(Host& host, QWidget* parent, const QString& text) {
    // The answer is dropped, since an OK box offers no choice.
    host.messageBox(parent, text, kApplicationTitle, MessageIcon::None, MessageButtons::Ok);
}

void warn(Host& host, QWidget* parent, const QString& text) {
    host.messageBox(parent, text, kApplicationTitle, MessageIcon::Exclamation, MessageButtons::Ok);
}

bool ask(Host& host, QWidget* parent, const QString& question) {
    // Anything but Yes, even an Ok answer from a host, counts as a refusal.
    return host.messageBox(parent, question, kApplicationTitle, MessageIcon::None, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void critical(Host& host, QWidget* parent, const QString& text) {
    host.messageBox(parent, text, kApplicationTitle, MessageIcon::Critical, MessageButtons::Ok);
}

}  // namespace platform
