// The pictures live in the resource objects that qt_add_resources builds; this library has no code.
