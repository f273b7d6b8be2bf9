#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace controls {

// A container with a raised, bevelled border and a background colour of its own. It takes no input.
class Panel3D : public QWidget {
    Q_OBJECT
public:
    explicit Panel3D(QWidget* parent = nullptr);
    void setBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws a bevel of `width` pixels just inside `rect`: light on the top and left, dark on the bottom and
// right when raised, the other way round when sunken. Shared by every 3-D control.
void drawBevel(QPainter& painter, const QRect& rect, bool raised, int width = 1);

// Makes the widget fill its background with `colour`.
void fillBackground(QWidget& widget, const QColor& colour);

}  // namespace controls
