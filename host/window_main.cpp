// merrymend-window: the window host. merrymend starts it in its own place
// when no --headless is given; run by itself it takes the same options
// (--headless included, which plays headless as merrymend does).
#include <cstring>

#include "host/desktop/desktop.h"
#include "host/runner/harness.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0) return mm::runHeadless(argc, argv);
  return runDesktop(argc, argv);
}
