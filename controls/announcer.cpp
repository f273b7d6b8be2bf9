#include "controls/announcer.h"

namespace controls {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

void Announcer::announce(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    // Hidden and shown again: the showing is what a screen reader speaks.
    if (isVisible()) {
        hide();
        show();
    }
}

}  // namespace controls
