// merrymend: the window host, or with --headless the headless runner.
#include <cstdio>
#include <cstring>

#include "host/runner/harness.h"

#if defined(MM_HAVE_SDL) && __has_include("host/desktop/desktop.h")
#include "host/desktop/desktop.h"
#define MM_WINDOW_HOST 1
#endif

int main(int argc, char** argv) {
  bool headless = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0) headless = true;
  if (headless) return mm::runHeadless(argc, argv);
#ifdef MM_WINDOW_HOST
  return runDesktop(argc, argv);
#else
  std::fprintf(stderr, "merrymend: the window host is not built in; running headless\n");
  return mm::runHeadless(argc, argv);
#endif
}
