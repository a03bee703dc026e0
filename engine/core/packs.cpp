// Reading a studio's pack folder.
#include "engine/core/packs.h"

#include <filesystem>

namespace eng {

namespace fs = std::filesystem;

namespace {

// Looks at the last path component alone, so a plain file inside a dot folder passes; openPack
// keeps those out by not entering the folder.
bool hidden(const fs::path& p) {
  const std::string name = p.filename().string();
  return !name.empty() && name[0] == '.';
}

}  // namespace

// Both outputs are reset first, but a failure partway leaves `out` partly filled, so use it only
// on true; `error` is written only on false.
bool openPack(const std::string& dir, const std::string& defaultDir, Pack& out,
              std::vector<std::string>& unknown, std::string& error) {
  out = Pack();
  unknown.clear();
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    error = "the pack folder " + dir + " does not exist";
    return false;
  }
  if (!fs::is_directory(dir, ec)) {
    error = dir + " is no folder (a pack is a folder of the game's files)";
    return false;
  }
  out.dir = dir;
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    error = "cannot read the pack folder " + dir + ": " + ec.message();
    return false;
  }
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    if (hidden(it->path())) {
      // Skipping the entry alone would still let the iterator descend into the folder.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const std::string path = it->path().string();
    // The key is the bare name, so a/x.png and b/x.png clash; emplace keeps the first, whose path
    // `at` gives for the message.
    auto [at, added] = out.files.emplace(name, path);
    if (!added) {
      error = "the pack " + dir + " holds " + name + " twice (" + at->second + " and " + path +
              "); a file is known by its name, so keep one";
      return false;
    }
  }
  // A failed increment also ends the loop, so only `ec` tells it from a finished walk.
  if (ec) {
    error = "cannot read the pack folder " + dir + ": " + ec.message();
    return false;
  }
  size_t known = 0;
  for (const auto& [name, path] : out.files) {
    if (fs::is_regular_file(fs::path(defaultDir) / name, ec))
      ++known;
    else
      unknown.push_back(name);
  }
  // One known name is enough; the rest are left to the caller in `unknown`.
  if (known == 0) {
    error = "the pack folder " + dir + " holds no file of the game's pack" +
            (out.files.empty() ? std::string(" (it is empty)")
                               : " (none of its " + std::to_string(out.files.size()) +
                                     " files has the name of a file the game loads)");
    return false;
  }
  return true;
}

}  // namespace eng
