#pragma once

#include <QWidget>

class QLabel;

namespace controls {
class Command3D;
class ProgressBar;
}  // namespace controls

namespace graph {

class JournalView;

// The graph window: the rating total as a bar under a scale from "Very Bad" to "Very Good". It lives from
// the Life-Graph command until it is closed, by Exit Graph or by its frame; either way the journal window
// comes back and this window deletes itself, so the next Life-Graph makes a fresh one.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(JournalView& journal, QWidget* parent = nullptr);
    ~Form2() override;

    controls::ProgressBar& progressBar() const { return *ProgressBar1; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void SSCommand1_Click();

    JournalView& journal_;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    controls::ProgressBar* ProgressBar1 = nullptr;
    controls::Command3D* SSCommand1 = nullptr;
};

}  // namespace graph
