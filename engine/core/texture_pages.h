// Room on a shared page texture for many small pictures, so that a screen's
// sprites drawn one after another from different pictures reach the GPU in
// one call. Knows only rectangles: each driver keeps its own texture with it.
// The areas no picture covers are kept, none overlapping another; a picture
// takes the free area it fits best (the least left over), and what is left
// of that area beside and below it stays free; a picture's area is free again
// once it goes, joined with free neighbours of the same side, so a later
// screen's pictures fill the places an earlier screen's left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/texture.h"

namespace eng {

// A picture sits on its page with a border of its own edge texels, so that
// sampling at its edges gives what a texture of its own would.
inline constexpr int kPageBorder = 2;
inline constexpr int kPageSize = 1024;
// Large pictures (the rooms behind a screen, skeleton pages) keep a texture
// of their own: they are drawn one at a time anyway and would leave pages
// half empty.
inline constexpr int kLargestOnPage = 512 * 512;

// A part of a picture: `w` x `h` texels from (x, y).
struct PictureArea {
  int x = 0, y = 0, w = 0, h = 0;
};

// The texels of a part of the picture (all of it by default) with a border of
// that part's edge texels around it, as it goes onto a page.
inline std::vector<uint8_t> pictureWithBorder(const Image& img, int border, PictureArea part = {}) {
  if (part.w <= 0 || part.h <= 0) part = {0, 0, img.width, img.height};
  const int w = part.w + 2 * border, h = part.h + 2 * border;
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    int sy = part.y + std::clamp(y - border, 0, part.h - 1);
    const uint8_t* row = &img.rgba[size_t(sy) * size_t(img.width) * 4];
    uint8_t* to = &out[size_t(y) * size_t(w) * 4];
    for (int x = 0; x < w; ++x) {
      int sx = part.x + std::clamp(x - border, 0, part.w - 1);
      std::copy_n(row + size_t(sx) * 4, 4, to + size_t(x) * 4);
    }
  }
  return out;
}

class TexturePage {
 public:
  struct Area {
    int x, y, w, h;
  };

  explicit TexturePage(int s) : size(s), free{{0, 0, s, s}} {}

  // The free area a w x h box fits best; free.size() when none.
  size_t bestFit(int w, int h) const {
    size_t best = free.size();
    long bestLeft = 0;
    int bestSide = 0;
    for (size_t i = 0; i < free.size(); ++i) {
      const Area& a = free[i];
      if (a.w < w || a.h < h) continue;
      long left = long(a.w) * a.h - long(w) * h;
      int side = std::min(a.w - w, a.h - h);
      if (best == free.size() || left < bestLeft || (left == bestLeft && side < bestSide)) {
        best = i;
        bestLeft = left;
        bestSide = side;
      }
    }
    return best;
  }
  bool fits(int w, int h) const { return bestFit(w, h) != free.size(); }

  // Room for a w x h box: its top-left corner, or false when full.
  bool place(int w, int h, int& x, int& y) {
    const size_t best = bestFit(w, h);
    if (best == free.size()) return false;
    const Area a = free[best];
    free.erase(free.begin() + long(best));
    x = a.x;
    y = a.y;
    // Cut what is left along its shorter side, so the larger piece stays
    // as large as it can.
    const int right = a.w - w, below = a.h - h;
    if (right < below) {
      addFree({a.x + w, a.y, right, h});
      addFree({a.x, a.y + h, a.w, below});
    } else {
      addFree({a.x + w, a.y, right, a.h});
      addFree({a.x, a.y + h, w, below});
    }
    return true;
  }

  // A picture's box is free again.
  void giveBack(int x, int y, int w, int h) {
    Area a{x, y, w, h};
    // Join it with free areas that share a whole side with it, as long as
    // there are any.
    for (bool joined = true; joined;) {
      joined = false;
      for (size_t i = 0; i < free.size(); ++i) {
        const Area& b = free[i];
        bool sideBySide = b.y == a.y && b.h == a.h && (b.x + b.w == a.x || a.x + a.w == b.x);
        bool aboveBelow = b.x == a.x && b.w == a.w && (b.y + b.h == a.y || a.y + a.h == b.y);
        if (!sideBySide && !aboveBelow) continue;
        if (sideBySide) {
          a = {std::min(a.x, b.x), a.y, a.w + b.w, a.h};
        } else {
          a = {a.x, std::min(a.y, b.y), a.w, a.h + b.h};
        }
        free.erase(free.begin() + long(i));
        joined = true;
        break;
      }
    }
    free.push_back(a);
  }

  int size = 0;
  std::vector<Area> free;

 private:
  void addFree(Area a) {
    if (a.w > 0 && a.h > 0) free.push_back(a);
  }
};

}  // namespace eng
