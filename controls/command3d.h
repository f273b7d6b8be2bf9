#pragma once

#include <QAbstractButton>
#include <QColor>

namespace controls {

// A push button with a bevelled 3-D face: raised at rest, sunken while pressed, a dotted focus frame
// round the caption. It clicks by mouse and by the space bar, and can be disabled.
class Command3D : public QAbstractButton {
    Q_OBJECT
public:
    explicit Command3D(const QString& caption, QWidget* parent = nullptr);
    void setTextColour(const QColor& colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace controls
