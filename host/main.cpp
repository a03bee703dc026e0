// merrymend: with --headless the headless runner; without, it hands the
// whole command line to the window host, a program of its own beside this
// one (merrymend-window). The headless runner so never loads the window,
// input and sound libraries: only the window program links them.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/runner/harness.h"

namespace {

#ifdef MM_WINDOW_PROGRAM
// The window program's path: beside this program's own file.
std::string windowProgramPath() {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return MM_WINDOW_PROGRAM;
  std::string path(self, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
         MM_WINDOW_PROGRAM;
}

// Replaces this process with the window program (same process id, same
// arguments, same standard streams). Returns only when it cannot start.
int runWindowProgram(char** argv) {
  std::string path = windowProgramPath();
  ::execv(path.c_str(), argv);
  std::fprintf(stderr,
               "merrymend: cannot start the window host %s (%s); merrymend --headless plays "
               "without a window\n",
               path.c_str(), std::strerror(errno));
  return 2;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0) headless = true;
  if (headless) return mm::runHeadless(argc, argv);
#ifdef MM_WINDOW_PROGRAM
  return runWindowProgram(argv);
#else
  std::fprintf(stderr, "merrymend: the window host is not built in; running headless\n");
  return mm::runHeadless(argc, argv);
#endif
}
