#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace controls {

// The program's pictures are drawn from their SVG files into PNG files when the program is built
// (resources/CMakeLists.txt), at each size the windows show them and for the common pixel ratios of
// screens, so that showing one costs a PNG read and no SVG renderer is loaded at start. A picture is named
// by its file's name without ".svg": "logo", "notebook".

// `name` drawn at `size` (in the windows' pixels) for a screen of `ratio` of its own pixels to one of the
// windows'. Where it was not drawn at that size and ratio, the nearest drawing that is not smaller is
// scaled smoothly to it (the largest, where every one is smaller). Null for a picture that does not exist.
QPixmap picture(const QString& name, QSize size, qreal ratio);

// The size `name` was drawn at for a ratio of 1, its natural size; the first such where there are several.
QSize naturalSize(const QString& name);

// The program's icon, for the frame of each of its windows. Every window shares the one icon, at the sizes
// it was drawn at.
QIcon programIcon();

}  // namespace controls
