#pragma once

namespace controls {

// Makes our own controls known to screen readers: the status bar and its panels, the progress bar with its
// numbers, the text box with offsets held to its text, the announcer as a notification, the command images as
// buttons with a press action, the pictures, the lines, and windows made of a plain widget. Qt's own controls
// speak for themselves. Call once, after the application object is made and before the first window; calling
// again does nothing.
void installAccessibility();

}  // namespace controls
