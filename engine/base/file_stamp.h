// What a file looked like when it was read (its identity, size and last
// change), so that a reader parsing the same file again and again can tell
// from one stat that it has not changed, without opening and reading it.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

struct FileStamp {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t changedNs = 0;  // the later of the content's and the entry's change
  int64_t takenNs = 0;    // when the stamp was taken (the system clock)
  bool valid = false;

  // The file as it is now (an invalid stamp when it cannot be looked at).
  static FileStamp of(const std::string& path);

  // True when `now` shows the same file unchanged since this stamp was
  // taken. A file changed a moment before the stamp could change again
  // within the clock's granularity without its time moving, so such a
  // stamp never vouches for it: the caller reads the file as before.
  bool stillMatches(const FileStamp& now) const;
};

}  // namespace eng
