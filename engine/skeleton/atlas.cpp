// The line-based texture atlas format: pages (an image file name followed
// by `size`, `format`, `filter`, `repeat`, `pma` lines) and the regions
// packed into them (a region name followed by `rotate`, `xy`, `size`,
// `orig`, `offset`, `index` lines, or the newer `bounds` / `offsets` pair).
// A blank line ends a page; the next name line starts another page.
#include <cstdlib>
#include <string_view>

#include "engine/base/log.h"
#include "engine/skeleton/skeleton_data.h"

namespace eng {

namespace {

// Strips '\r' as well as blanks, so files with Windows line ends parse the same. The result is a
// view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// The result has at least one element, which is what makes the unguarded `vals[0]` in parseAtlas
// valid: "" gives one empty string, and "1," gives "1" and "".
std::vector<std::string> splitValues(std::string_view v) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= v.size()) {
    size_t comma = v.find(',', start);
    if (comma == std::string_view::npos) comma = v.size();
    out.emplace_back(trim(v.substr(start, comma - start)));
    start = comma + 1;
  }
  return out;
}

// Accepts only a string that is a number to its end, so "12px" fails. The limit of a million
// either way also rejects values strtol clamped, and keeps sums such as x + width within int.
// `out` is untouched on failure.
bool toInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < -1000000 || v > 1000000) return false;
  out = int(v);
  return true;
}

// Reads `count` integers from a value list; false on anything else.
bool ints(const std::vector<std::string>& vals, size_t count, int* out) {
  // Extra values are ignored. When a later value is bad, the earlier ones have already been
  // written to `out`.
  if (vals.size() < count) return false;
  for (size_t i = 0; i < count; ++i)
    if (!toInt(vals[i], out[i])) return false;
  return true;
}

bool fail(std::string* error, const std::string& why, int line) {
  if (error) *error = "line " + std::to_string(line) + ": " + why;
  return false;
}

// The dot may be neither first nor last: "hero.png" passes, ".png" and "hero." do not.
bool looksLikeImageFile(std::string_view s) {
  size_t dot = s.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < s.size();
}

}  // namespace

// The page keeps only a weak reference, so the caller must hold the returned pointer for as long
// as it needs the picture.
std::shared_ptr<Texture> AtlasPage::texture() const {
  if (auto tex = texture_.lock()) return tex;
  if (failed_) return nullptr;
  auto tex = TextureCache::instance().addImage(path);
  failed_ = !tex;
  texture_ = tex;
  return tex;
}

// Linear search; with duplicate names the first in the file wins. The pointer goes into `regions`,
// so it is valid only while that vector is unchanged.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
  for (auto& r : regions)
    if (r.name == name) return &r;
  return nullptr;
}

std::shared_ptr<Atlas> parseAtlas(const std::string& text, const std::string& dir,
                                  std::string* error) {
  auto atlas = std::make_shared<Atlas>();
  bool expectPage = true;
  // The region being filled, or null while value lines belong to the page. It points into
  // `atlas->regions`, so it is cleared before each push_back, which may move the elements, and
  // then set again.
  AtlasRegion* region = nullptr;
  bool regionHasOrig = false;
  int lineNo = 0;
  // Closes the open region, if there is one. Without an `orig` or `offsets` line nothing was
  // stripped, so the full size equals the packed size.
  auto finishRegion = [&] {
    if (region && !regionHasOrig) {
      region->originalWidth = region->width;
      region->originalHeight = region->height;
    }
    region = nullptr;
    regionHasOrig = false;
  };

  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string_view line = trim(std::string_view(text).substr(pos, nl - pos));
    pos = nl + 1;
    ++lineNo;
    if (line.empty()) {
      finishRegion();
      expectPage = true;
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // A name line: a page after a blank line (or at the start), else a region.
      if (expectPage) {
        finishRegion();
        if (!looksLikeImageFile(line)) {
          fail(error, "expected a page image file name", lineNo);
          return nullptr;
        }
        AtlasPage page;
        page.name = std::string(line);
        page.path = dir + page.name;
        atlas->pages.push_back(std::move(page));
        expectPage = false;
      } else {
        finishRegion();
        AtlasRegion r;
        r.name = std::string(line);
        // Regions refer to their page by index, since pointers would break when `pages` grows.
        r.page = int(atlas->pages.size()) - 1;
        atlas->regions.push_back(std::move(r));
        region = &atlas->regions.back();
      }
      continue;
    }
    if (atlas->pages.empty()) {
      fail(error, "value before the first page", lineNo);
      return nullptr;
    }
    // A value line after a blank one still belongs to the last page, and makes the next name a
    // region of it.
    expectPage = false;
    std::string key(trim(line.substr(0, colon)));
    auto vals = splitValues(line.substr(colon + 1));
    int n[4] = {};
    if (!region) {
      AtlasPage& page = atlas->pages.back();
      if (key == "size") {
        if (!ints(vals, 2, n) || n[0] < 0 || n[1] < 0) {
          fail(error, "bad page size", lineNo);
          return nullptr;
        }
        page.width = n[0];
        page.height = n[1];
      } else if (key == "format") {
        page.format = vals[0];
      } else if (key == "filter") {
        page.minFilter = vals[0];
        // A single filter value serves for both directions of scaling.
        page.magFilter = vals.size() > 1 ? vals[1] : vals[0];
      } else if (key == "repeat") {
        // Tests for the letters, so "xy" sets both flags and "none" sets neither.
        page.repeatX = vals[0].find('x') != std::string::npos;
        page.repeatY = vals[0].find('y') != std::string::npos;
      } else if (key == "pma") {
        page.pma = vals[0] == "true";
      }
      // Other page values (scale ...) do not change how the page is drawn.
      continue;
    }
    // The branches below store values before `ok` is checked; that does no harm, because a failure
    // discards the whole atlas.
    bool ok = true;
    if (key == "xy") {
      ok = ints(vals, 2, n);
      region->x = n[0];
      region->y = n[1];
    } else if (key == "size") {
      ok = ints(vals, 2, n) && n[0] >= 0 && n[1] >= 0;
      region->width = n[0];
      region->height = n[1];
    } else if (key == "bounds") {
      ok = ints(vals, 4, n) && n[2] >= 0 && n[3] >= 0;
      region->x = n[0];
      region->y = n[1];
      region->width = n[2];
      region->height = n[3];
    } else if (key == "orig") {
      ok = ints(vals, 2, n) && n[0] >= 0 && n[1] >= 0;
      region->originalWidth = n[0];
      region->originalHeight = n[1];
      regionHasOrig = true;
    } else if (key == "offset") {
      ok = ints(vals, 2, n);
      region->offsetX = float(n[0]);
      region->offsetY = float(n[1]);
    } else if (key == "offsets") {
      ok = ints(vals, 4, n) && n[2] >= 0 && n[3] >= 0;
      region->offsetX = float(n[0]);
      region->offsetY = float(n[1]);
      region->originalWidth = n[2];
      region->originalHeight = n[3];
      regionHasOrig = true;
    } else if (key == "rotate") {
      const std::string& v = vals[0];
      if (v == "true") {
        region->rotate = true;
      } else if (v == "false") {
        region->rotate = false;
      } else {
        ok = toInt(v, n[0]);
        // Of the numeric angles, only 90 marks the region as rotated.
        region->rotate = n[0] == 90;
      }
    } else if (key == "index") {
      ok = toInt(vals[0], region->index);
    }
    // split / pad (nine-patch data) and unknown keys are not needed to draw.
    if (!ok) {
      fail(error, "bad value for '" + key + "' of region " + region->name, lineNo);
      return nullptr;
    }
  }
  // The last region may end with the text instead of a blank line, so it is closed here.
  finishRegion();

  if (atlas->pages.empty()) {
    fail(error, "no pages", lineNo);
    return nullptr;
  }
  if (atlas->regions.empty()) {
    fail(error, "no regions", lineNo);
    return nullptr;
  }
  // Texture coordinates wait until all lines are read, because they need the final page size. If
  // the size stays unknown, they remain 0.
  for (auto& r : atlas->regions) {
    AtlasPage& page = atlas->pages[size_t(r.page)];
    if (page.width <= 0 || page.height <= 0) {
      // Older files may leave the size out: take it from the image.
      if (auto tex = page.texture()) {
        page.width = tex->pixelsWide();
        page.height = tex->pixelsHigh();
      }
    }
    if (page.width <= 0 || page.height <= 0) continue;
    // A rotated region covers its height across and its width down. For example, a 40x20 region at
    // 64,32 on a 256x128 page, rotated, covers 20x40 pixels: u = 64/256 = 0.25, v = 32/128 = 0.25,
    // u2 = 84/256 = 0.328, v2 = 72/128 = 0.5625.
    int w = r.rotate ? r.height : r.width;
    int h = r.rotate ? r.width : r.height;
    r.u = float(r.x) / float(page.width);
    r.v = float(r.y) / float(page.height);
    r.u2 = float(r.x + w) / float(page.width);
    r.v2 = float(r.y + h) / float(page.height);
  }
  return atlas;
}

std::shared_ptr<Atlas> loadAtlas(const std::string& atlasFile) {
  std::string text;
  // A broken atlas is reported once, however many nodes ask for it.
  const std::string path = TextureCache::instance().fullPath(atlasFile);
  if (!readAssetFile(atlasFile, text)) {
    logFileProblem(path, "Error reading atlas file: " + atlasFile + " (cannot read the file)");
    return nullptr;
  }
  std::string dir;
  size_t slash = atlasFile.find_last_of('/');
  // Keeps the slash, as parseAtlas joins directory and name directly: "anim/hero.atlas" gives
  // "anim/", a bare file name gives "".
  if (slash != std::string::npos) dir = atlasFile.substr(0, slash + 1);
  std::string why;
  auto atlas = parseAtlas(text, dir, &why);
  if (!atlas)
    logFileProblem(path, "Error reading atlas file: " + atlasFile + " (" + why + ")");
  else
    fileIsFine(path);
  return atlas;
}

}  // namespace eng
