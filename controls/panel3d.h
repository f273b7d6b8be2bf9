#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

class QPainter;

namespace controls {

// A container with a raised, bevelled border and a background colour of its own, outlined against what
// it lies on. It takes no input.
class Panel3D : public QWidget {
    Q_OBJECT
public:
    explicit Panel3D(QWidget* parent = nullptr);
    void setBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws a bevel of `width` pixels just inside `rect`, in the palette's light and dark shades of the
// button face: light on the top and left, dark on the bottom and right when raised, the other way round
// when sunken. Shared by every 3-D control.
void drawBevel(QPainter& painter, const QRect& rect, bool raised, int width = 1,
               const QPalette& palette = QPalette());

// Of the palette's text and shadow colours, the one that stands out more against `behind`: the outline
// of a control that must be seen on the window's fixed grey, or on a face of the palette, in a dark
// palette as in a light one.
QColor outlineAgainst(const QPalette& palette, const QColor& behind);
// The contrast of two colours as the accessibility guidelines measure it, 1 (none) to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The colour a widget lies on: its parent's background, or its own for a window.
QColor colourBehind(const QWidget& widget);

// Makes the widget fill its background with `colour`.
void fillBackground(QWidget& widget, const QColor& colour);

}  // namespace controls
