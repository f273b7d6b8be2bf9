#pragma once

#include <QString>
#include <QWidget>

namespace controls {

// Says a short text to a screen reader when it changes, whichever control has the focus. It draws
// nothing and takes no room or focus. On the accessibility bus it is a notification named by the text,
// and it is shown anew for each text: a screen reader speaks a notification when it is shown. The
// toolkit's own change events of a name or a description reach Orca without the new text, so Orca
// cannot speak them.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent = nullptr);

    // Says text, unless it is the text said last. Nothing is said while the window is hidden.
    void announce(const QString& text);
    QString text() const { return text_; }

private:
    QString text_;
};

}  // namespace controls
