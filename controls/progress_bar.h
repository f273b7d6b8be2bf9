#pragma once

#include <QWidget>
#include <cstdint>

namespace controls {

// A horizontal bar of blocks that fills from the left in proportion to (value - minimum) /
// (maximum - minimum). The numbers are 32-bit, so a journal of any length fits; a value outside the range
// is drawn at the nearer end. A range of one value is drawn full. A screen reader reads the fill as a
// value from 0 to maximum - minimum.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setMinimum(int32_t minimum);
    void setMaximum(int32_t maximum);
    void setValue(int32_t value);
    int32_t minimum() const { return minimum_; }
    int32_t maximum() const { return maximum_; }
    int32_t value() const { return value_; }
    // The part of the bar that is filled, 0 to 1.
    double fraction() const;
    // The value as a screen reader is given it: the steps from the minimum, within 0 to maximum - minimum.
    static int64_t accessibleValue(const ProgressBar& bar);
    // Whether a screen reader is told of each change while the bar is shown (it is by default). A bar
    // whose every change is said in words by its window tells none, so that it is not said twice, once
    // as a percentage.
    void setTellsChanges(bool tells) { tellsChanges_ = tells; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tellValue();

    int32_t minimum_ = 0;
    int32_t maximum_ = 100;
    int32_t value_ = 0;
    bool tellsChanges_ = true;
};

}  // namespace controls
