#include "controls/announcer.h"

#include <QEvent>
#include <QTimer>

namespace controls {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    // Hidden at rest, so that a window shown again does not say the text again by showing it.
    hide();
}

void Announcer::announce(const QString& text) {
    text_ = text;
    if (text != said_) pending_ = true;
    sayWhenReady();
}

void Announcer::announceAgain() {
    pending_ = true;
    sayWhenReady();
}

void Announcer::sayWhenReady() {
    if (!pending_) return;
    // The window's activation is watched from the first text on: a window may be hidden or behind a
    // dialog when its text comes.
    if (watched_ != window()) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = window();
        watched_->installEventFilter(this);
    }
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        sayIfReady();
    });
}

void Announcer::sayIfReady() {
    const QWidget* shownIn = window();
    if (!pending_ || !shownIn->isVisible() || !shownIn->isActiveWindow()) return;
    pending_ = false;
    said_ = text_;
    setAccessibleName(text_);
    // Shown to be said, and hidden again at once: a screen reader reads the name as the showing comes.
    show();
    hide();
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::WindowActivate) sayWhenReady();
    return QWidget::eventFilter(watched, event);
}

}  // namespace controls
