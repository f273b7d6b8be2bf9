#include "controls/progress_bar.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>

#include "controls/panel3d.h"

namespace controls {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    fillBackground(*this, palette().color(QPalette::Button));
}

void ProgressBar::setMinimum(int32_t minimum) {
    const bool changed = minimum != minimum_;
    minimum_ = minimum;
    update();
    if (changed) tellValue();
}

void ProgressBar::setMaximum(int32_t maximum) {
    const bool changed = maximum != maximum_;
    maximum_ = maximum;
    update();
    if (changed) tellValue();
}

void ProgressBar::setValue(int32_t value) {
    const bool changed = value != value_;
    value_ = value;
    update();
    if (changed) tellValue();
}

// A screen reader is given the fill from an empty bar, which a change of the range changes as well as one
// of the value; it reads the numbers when this event comes, and the program sets the range before the
// value, so what it reads then is within the range. A bar not yet shown tells nothing: its window is
// named first, and then says what the bar holds.
void ProgressBar::tellValue() {
    if (!tellsChanges_ || !isVisible()) return;
    QAccessibleValueChangeEvent event(this, qlonglong{accessibleValue(*this)});
    QAccessible::updateAccessibility(&event);
}

int64_t ProgressBar::accessibleValue(const ProgressBar& bar) {
    const int64_t span = std::max<int64_t>(0, int64_t{bar.maximum_} - bar.minimum_);
    return std::clamp<int64_t>(int64_t{bar.value_} - bar.minimum_, 0, span);
}

double ProgressBar::fraction() const {
    if (maximum_ <= minimum_) return value_ >= minimum_ ? 1.0 : 0.0;
    const double part = (static_cast<double>(value_) - minimum_) / (static_cast<double>(maximum_) - minimum_);
    return std::clamp(part, 0.0, 1.0);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(outlineAgainst(palette(), colourBehind(*this)));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    drawBevel(painter, rect().adjusted(1, 1, -1, -1), false, 1, palette());
    const QRect inside = rect().adjusted(2, 2, -2, -2);
    const int filled = static_cast<int>(inside.width() * fraction() + 0.5);
    const int block = std::max(4, inside.height() * 2 / 3);
    const QColor colour = palette().color(QPalette::Highlight);
    for (int x = 0; x < filled; x += block + 2) {
        painter.fillRect(QRect(inside.left() + x, inside.top(), std::min(block, filled - x), inside.height()),
                         colour);
    }
}

}  // namespace controls
