#pragma once

#include <QWidget>
#include <memory>

#include "platform/host.h"

namespace controls {
class Command3D;
}

namespace journal_window {

class Form1;

// The title window the program opens on: the logo, the version, and OK, the only way on. It has no title
// bar, no close box and no task-bar button.
class Form3 : public QWidget {
    Q_OBJECT
public:
    explicit Form3(platform::Host& host, QWidget* parent = nullptr);
    ~Form3() override;

    // The journal window that OK opened, or null before OK. OK opens it once its click has returned to
    // the event loop.
    Form1* journalWindow() const { return journal_.get(); }

    // The requests from outside, for the whole program: to end (a signal), which stores the entry where the
    // journal window has one, and to save (the session manager), which stores it and goes on.
    void endOnRequest();
    void storeOnRequest();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void SSCommand1_Click();
    // The rest of OK, after its click: the title window's own window goes, the journal window comes.
    void openJournal();
    // The journal window made while the title window waits for OK, so that OK has only to load and show it.
    void prepareJournal();

    platform::Host& host_;
    QWidget* client_ = nullptr;
    controls::Command3D* SSCommand1 = nullptr;
    std::unique_ptr<Form1> journal_;
    std::unique_ptr<Form1> prepared_;
    bool painted_ = false;
    bool leaving_ = false;
};

}  // namespace journal_window
