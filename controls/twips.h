#pragma once

#include <QRect>
#include <QtGlobal>

namespace controls {

// Window layouts are given in twips, 15 to the device-independent pixel; Qt's high-DPI scaling turns the
// pixels into whatever the screen needs.
constexpr int twips(int value) { return value >= 0 ? (value + 7) / 15 : -((-value + 7) / 15); }

constexpr QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace controls
