#pragma once

#include <QWidget>
#include <utility>
#include <vector>

class QLabel;

namespace controls {
class Announcer;
class Command3D;
class Line;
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
    // Puts the bar's total into words for a screen reader, once the bar holds it: the total, the ends of
    // the scale and the word of the scale that the end of the filled part lies nearest. The bar carries
    // it as its description, and it is said when the window appears.
    void describeResult();
    // The words, as describeResult() gave them.
    QString resultText() const;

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
    // The scale's ticks, Very Bad first, each with the label it stands under.
    std::vector<std::pair<controls::Line*, QLabel*>> scale_;
    controls::Announcer* announcer_ = nullptr;
};

}  // namespace graph
