// merrymend-window: the window host. merrymend starts it in its own place
// when no --headless is given; run by itself it takes the same options
// (--headless included, which plays headless as merrymend does).
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/desktop/desktop.h"
#include "host/runner/harness.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0) return mm::runHeadless(argc, argv);
#if defined(__GLIBC__)
  // Pictures come and go in blocks of megabytes (decoded pixels, the
  // renderer's copies). Each such block is mapped on its own and handed back
  // when freed, instead of the allocator raising its threshold after the
  // first free and keeping later ones in a heap it never shrinks, so the
  // window's memory follows what the screens hold.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  return runDesktop(argc, argv);
}
