#pragma once

#include <string>

// What keeps Qt from showing the program's windows on the display the session has, found before the
// application object is made: Qt would end the program from inside it with an abort and a page of text.
// Empty where nothing is known to be missing.
std::string missingDisplaySupport(int argc, char** argv);
