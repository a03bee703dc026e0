// Asset packs laid over the default one. A studio's pack holds only the
// files it changes; every file the game loads is looked up in the studio
// packs first (in the order given to the texture cache), then in the
// default pack. Inside a pack, files may sit in folders of any depth
// (images/, sounds/...): a file is known by its name alone, so a name may
// stand only once in a pack. Hidden files and folders (a name starting with
// '.') are left out.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace eng {

struct Pack {
  std::string dir;
  std::map<std::string, std::string> files;  // file name -> its path in the pack
};

// Reads the folder `dir` as a pack over the default pack `defaultDir`.
// False, with `error` saying why, when the folder does not exist, is no
// folder, holds one name twice (in two of its folders) or holds no file the
// default pack has. `unknown` gets the names it holds that the default pack
// lacks: the game never loads them (a misspelt name, most often).
bool openPack(const std::string& dir, const std::string& defaultDir, Pack& out,
              std::vector<std::string>& unknown, std::string& error);

}  // namespace eng
