// Parsed skeleton and atlas data, shared (read-only) by every skeleton node
// built from them. Filled by the atlas reader (atlas.cpp) and the skeleton
// file reader (skeleton_json.cpp); evaluated by the node (skeleton.cpp).
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/texture.h"
#include "engine/skeleton/skeleton.h"

namespace eng {

// ---- atlas -----------------------------------------------------------------

struct AtlasPage {
  std::string name;  // file name as written in the atlas
  std::string path;  // asset path: the atlas file's directory + name
  int width = 0, height = 0;
  std::string format;
  std::string minFilter, magFilter;
  bool repeatX = false, repeatY = false;
  bool pma = false;
  // Loaded through the texture cache when first asked for, and again when
  // asked for after every holder let it go: the data is kept for the whole
  // run, so only the skeleton nodes drawing from a page keep it (and the
  // renderer's copy) alive. A page that could not be loaded is not tried
  // again.
  std::shared_ptr<Texture> texture() const;

 private:
  mutable std::weak_ptr<Texture> texture_;
  mutable bool failed_ = false;
};

// A packed image inside a page. `width`/`height` are the image's own
// (unrotated) size; a rotated region covers height x width pixels of the
// page, turned so that the image's top-left corner sits at the bottom-left
// of that area.
struct AtlasRegion {
  std::string name;
  int page = 0;  // index into Atlas::pages
  int x = 0, y = 0, width = 0, height = 0;
  int originalWidth = 0, originalHeight = 0;
  float offsetX = 0, offsetY = 0;  // whitespace stripped at left and bottom
  bool rotate = false;
  int index = -1;
  float u = 0, v = 0, u2 = 0, v2 = 0;  // page area, v = 0 at the top
};

class Atlas {
 public:
  std::vector<AtlasPage> pages;
  std::vector<AtlasRegion> regions;
  const AtlasRegion* findRegion(const std::string& name) const;
  const AtlasPage* pageOf(const AtlasRegion& r) const {
    return r.page >= 0 && size_t(r.page) < pages.size() ? &pages[size_t(r.page)] : nullptr;
  }
};

// Parses atlas text; `dir` is prefixed to page file names ("" or ending in
// '/'). Null and a reason in `error` when the text is not an atlas.
std::shared_ptr<Atlas> parseAtlas(const std::string& text, const std::string& dir,
                                  std::string* error = nullptr);

// ---- skeleton --------------------------------------------------------------

enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale };

struct BoneData {
  int index = 0;
  std::string name;
  int parent = -1;
  float length = 0;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  TransformMode mode = TransformMode::Normal;
};

enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct SlotData {
  int index = 0;
  std::string name;
  int bone = 0;
  float r = 1, g = 1, b = 1, a = 1;
  std::string attachment;  // set-up attachment ("" = none)
  SlotBlend blend = SlotBlend::Normal;
};

struct RegionAttachment {
  std::string name;
  std::string path;  // region name in the atlas
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
  float r = 1, g = 1, b = 1, a = 1;
  const AtlasRegion* region = nullptr;  // null: nothing to draw
  // Corners in bone space (bl, br, tl, tr), x then y.
  float offset[8] = {};
  void updateOffset();
};

struct Skin {
  std::string name;
  std::map<std::pair<int, std::string>, RegionAttachment> attachments;  // (slot, name)
  const RegionAttachment* find(int slot, const std::string& name) const;
};

struct Curve {
  enum Type { Linear, Stepped, Bezier } type = Linear;
  float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
  // Eased fraction for a linear fraction t in [0, 1].
  float apply(float t) const;
};

struct BoneTimeline {
  enum Kind { Rotate, Translate, Scale, Shear } kind = Rotate;
  int bone = 0;
  struct Frame {
    float time = 0, v1 = 0, v2 = 0;  // rotate uses v1 only
    Curve curve;
  };
  std::vector<Frame> frames;
};

struct AttachmentTimeline {
  int slot = 0;
  struct Frame {
    float time = 0;
    std::string name;  // "" = no attachment
  };
  std::vector<Frame> frames;
};

struct ColorTimeline {
  int slot = 0;
  struct Frame {
    float time = 0, r = 1, g = 1, b = 1, a = 1;
    Curve curve;
  };
  std::vector<Frame> frames;
};

struct DrawOrderTimeline {
  struct Frame {
    float time = 0;
    std::vector<int> order;  // slot index per draw position; empty = set-up order
  };
  std::vector<Frame> frames;
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<BoneTimeline> bones;
  std::vector<AttachmentTimeline> attachments;
  std::vector<ColorTimeline> colors;
  DrawOrderTimeline drawOrder;
};

struct SkeletonData {
  std::string name;  // file it was read from
  std::string hash;
  float x = 0, y = 0, width = 0, height = 0;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<Skin> skins;
  std::vector<Animation> animations;
  std::shared_ptr<Atlas> atlas;  // keeps the regions alive

  int findBone(const std::string& n) const;
  int findSlot(const std::string& n) const;
  const Animation* findAnimation(const std::string& n) const;
  const Skin* defaultSkin() const;
  const Skin* findSkin(const std::string& n) const;
};

// Parses skeleton JSON text. `name` is used in the log line about skipped
// parts. Null and a reason in `error` when the text is not a skeleton.
std::shared_ptr<SkeletonData> parseSkeletonJson(const std::string& text,
                                                const std::shared_ptr<Atlas>& atlas, float scale,
                                                const std::string& name,
                                                std::string* error = nullptr);

// Index of the key frame in effect at `time` (the last with frame.time <=
// time); -1 before the first frame.
template <class Frames>
int frameAt(const Frames& frames, float time) {
  int lo = 0, hi = int(frames.size()) - 1, found = -1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (frames[size_t(mid)].time <= time) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

// Wraps an angle difference into [-180, 180).
inline float wrapDegrees(float d) {
  d = std::fmod(d + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

}  // namespace eng
