// The window host: the game in a resizable portrait window with sound,
// mouse / touch input and the back key (options: --help).
#pragma once

// Returns the process exit code.
int runDesktop(int argc, char** argv);
