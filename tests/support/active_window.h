#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testing_support {

// Makes the window active, as a desktop gives it the keyboard, and waits until it is.
inline void activate(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// A key pressed and released on the active window: it reaches the control with the focus, unless a
// shortcut takes it first.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* window = QApplication::activeWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// The object name of the control with the keyboard focus, for messages that say where the keys went.
inline QString focused() {
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QStringLiteral("(none)");
}

// Each character as a key of its own sent to the widget, as a keyboard of that script types it.
inline void typeText(QWidget* box, const QString& text) {
    for (char32_t ch : text.toUcs4()) {
        const QString one = QString::fromUcs4(&ch, 1);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, one);
        QApplication::sendEvent(box, &release);
    }
}

}  // namespace testing_support
