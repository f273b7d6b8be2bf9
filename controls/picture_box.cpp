#include "controls/picture_box.h"

#include <QPainter>
#include <algorithm>

namespace controls {

PictureBox::PictureBox(const QString& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setAutoFillBackground(true);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), picture(picture_, naturalSize(picture_), devicePixelRatioF()));
}

Line::Line(QPoint from, QPoint to, QWidget* parent) : QWidget(parent) {
    // One pixel wide and both end points drawn, whichever way round the ends are given (normalizing a
    // QRect of reversed ends would drop a pixel at each end).
    setGeometry(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                      QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
}

}  // namespace controls
