#pragma once

#include <QColor>
#include <QPalette>

namespace testing_support {

// A dark desktop's palette, as a dark theme gives every program: dark faces and fields, light text, the
// shades of the 3-D edges worked out from the face as the toolkit works them out.
inline QPalette darkPalette() {
    const QColor face(53, 53, 53);
    QPalette palette(QColor(230, 230, 230), face, face.lighter(150), face.darker(200), face.darker(150),
                     QColor(230, 230, 230), QColor(Qt::white), QColor(35, 35, 35), face);
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Shadow, QColor(Qt::black));
    return palette;
}

}  // namespace testing_support
