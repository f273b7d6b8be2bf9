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
    minimum_ = minimum;
    update();
}

void ProgressBar::setMaximum(int32_t maximum) {
    maximum_ = maximum;
    update();
}

void ProgressBar::setValue(int32_t value) {
    const bool changed = value != value_;
    value_ = value;
    update();
    if (changed) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
    }
}

double ProgressBar::fraction() const {
    if (maximum_ <= minimum_) return value_ >= minimum_ ? 1.0 : 0.0;
    const double part = (static_cast<double>(value_) - minimum_) / (static_cast<double>(maximum_) - minimum_);
    return std::clamp(part, 0.0, 1.0);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBevel(painter, rect(), false, 1);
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
