#include "controls/clickable_image.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/pictures.h"

namespace controls {

ClickableImage::ClickableImage(const QString& picture, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), picture_(picture) {
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void ClickableImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isEnabled()) painter.setOpacity(0.35);
    painter.drawPixmap(rect(), picture(picture_, size(), devicePixelRatioF()));
}

void ClickableImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void ClickableImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit clicked();
}

void ClickableImage::click() {
    if (isEnabled()) emit clicked();
}

void ClickableImage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        pressed_ = false;
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace controls
