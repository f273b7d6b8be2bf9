#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace controls {

// Says a short text to a screen reader, whichever control has the focus. It draws nothing and takes no
// room or focus. On the accessibility bus it is a notification named by the text, hidden at rest and shown
// for a moment to say it: a screen reader speaks a notification as it is shown, and one inside a status
// bar without the word "notification" before it. The toolkit's own change events of a name or a
// description reach Orca without the new text, so Orca cannot speak them.
//
// A text is said once the event that gave it has ended, and only while its window is active: a screen
// reader names a window that comes to the front first and would talk over what was said before, and a
// command that shows several entries (the search, Life-Graph) is heard once, with the last. A window
// that comes back says nothing of itself; announceAgain() says its text again.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent = nullptr);

    // Says text, unless it is the text said last.
    void announce(const QString& text);
    // Says the text given last once more, even if it was said already.
    void announceAgain();
    // The text given last, and the text said last.
    QString text() const { return text_; }
    QString said() const { return said_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sayWhenReady();
    void sayIfReady();

    QString text_;
    QString said_;
    bool pending_ = false;
    bool scheduled_ = false;
    QPointer<QWidget> watched_;
};

}  // namespace controls
