#pragma once

class QAccessibleInterface;

namespace controls {

class TextBox;

// The text box as a screen reader reads it: an editable, multi-line text whose text, caret, selection,
// lines and character places are those of the box. Every offset it is given is held to the text the box
// holds now: a screen reader handles a change event after the text has changed again and asks at the
// offsets of the old text, which the toolkit's own interface passes on unchecked and warns about. Text
// inserted through it comes in as typed text does, so the box keeps only what it keeps of typing.
QAccessibleInterface* makeTextBoxAccessible(TextBox* box);

}  // namespace controls
