#pragma once

namespace controls {

// Keeps a password out of what a screen reader is told. The toolkit's line edit already reads as empty
// to a screen reader when it hides what is typed, but its change events still carry each character
// typed, removed or replaced, and a screen reader speaks them as they come. From here on, the change
// events of every line edit that hides its text carry one "*" for each character instead, at the same
// places, so that a screen reader can tell that a key took, and nothing of what it was. Caret and
// selection moves carry offsets only and pass as they are.
//
// Installed once by installAccessibility; it hands every event on to the handler that was installed
// before it, or to the bridge to the accessibility bus. Calling it again puts it in front of the handler
// installed since.
void hidePasswordTyping();

}  // namespace controls
