// Skeletal animation: skeletons in the common JSON export format (3.x),
// texture atlases in the line-based atlas format, and the node that poses
// and draws them. Parsed data (SkeletonData with its Atlas) is shared by
// every node built from it and outlives them.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/texture.h"

namespace eng {

struct AtlasRegion;
class Atlas;
struct SkeletonData;
struct BoneData;
struct SlotData;
struct RegionAttachment;

// Reads an atlas file from the asset pack; null (and one log line) when the
// file is unreadable or malformed.
std::shared_ptr<Atlas> loadAtlas(const std::string& atlasFile);
// Reads a skeleton file against an atlas at a scale; null and an error text
// when unreadable. Parts the runtime does not draw (meshes, constraints,
// events) are skipped with one log line.
std::shared_ptr<SkeletonData> loadSkeletonData(const std::string& jsonFile,
                                               const std::shared_ptr<Atlas>& atlas, float scale,
                                               std::string* error = nullptr);
// An empty skeleton (no bones, no animations): what a cache slot holds
// before it is filled.
std::shared_ptr<SkeletonData> createEmptySkeletonData();

// Live bone of a posed skeleton. World values are in the node's space.
struct Bone {
  const BoneData* data = nullptr;
  Bone* parent = nullptr;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  // World transform (node space): a b / c d like the usual bone matrix.
  float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
  const std::string& name() const;
};

struct Slot {
  const SlotData* data = nullptr;
  Bone* bone = nullptr;
  float r = 1, g = 1, b = 1, a = 1;  // colour, a = alpha
  std::string attachmentName;        // "" = none
  // An attachment made from a whole image file (set by setSlotImage /
  // setSlotImageAt): placed at imageX, imageY with imageRotation in bone
  // space, its quad shifted by imageOffset pixels.
  std::shared_ptr<Texture> imageAttachment;
  float imageX = 0, imageY = 0, imageRotation = 0;
  Vec2 imageOffset;
  const std::string& name() const;
};

// A region attachment made from a whole image file: the image's pixel size
// is the region's size (and its full and attachment size), its texture
// coordinates run 0..1 unrotated, and the picture sits shifted inside its
// region by whole pixels. Placed at x, y with rotation in bone space.
struct ImageAttachment {
  std::string name;
  std::shared_ptr<Texture> texture;  // null: the image is missing
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  float width = 0, height = 0;
  Vec2 regionOffset;  // whole pixels
  float u = 0, v = 0, u2 = 1, v2 = 1;
};

struct TrackEntry {
  std::string animation;
  bool loop = false;
  float time = 0;      // seconds into the animation
  float duration = 0;  // of the animation
  float delay = 0;     // before a queued entry starts
  // Time of the entry before this one at which this one takes over (fixed
  // once the entry before it is playing; -1 until then).
  float startAt = -1;
};

class SkeletonAnimation : public Node {
 public:
  // From files (parses every time; the game's cache wraps this).
  static std::shared_ptr<SkeletonAnimation> createWithFiles(const std::string& jsonFile,
                                                            const std::string& atlasFile,
                                                            float scale = 1);
  // From shared data (null data gives a node that shows nothing).
  static std::shared_ptr<SkeletonAnimation> createWithData(
      const std::shared_ptr<SkeletonData>& data, const std::string& jsonFile = "");
  std::string typeName() const override { return "SkeletonAnimation"; }
  std::string imageFile() const override { return jsonFile_; }

  const std::shared_ptr<SkeletonData>& getSkeletonData() const { return data_; }
  void setSkeletonData(const std::shared_ptr<SkeletonData>& data);
  // File the node was built from (trace "skeleton").
  const std::string& jsonFile() const { return jsonFile_; }
  void setJsonFile(const std::string& f) { jsonFile_ = f; }

  // Tracks. A missing animation name changes nothing and returns null.
  TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  // Queues after the current entry (delay 0 = right when it ends).
  TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
  void clearTracks();
  void clearTrack(int track);
  TrackEntry* getCurrent(int track = 0);
  // The entry queued right after the current one (null when none).
  TrackEntry* getNext(int track = 0);
  // Entries waiting after the current one.
  size_t queuedCount(int track = 0) const;
  void setTimeScale(float s) { timeScale_ = s; }
  float getTimeScale() const { return timeScale_; }

  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();

  Slot* findSlot(const std::string& name);
  Bone* findBone(const std::string& name);
  const std::vector<Slot*>& slotsInDrawOrder() const { return drawOrder_; }
  std::vector<Slot>& slots() { return slots_; }
  // Attachment by name from the skin (null name "" clears it). False when
  // the slot or attachment does not exist.
  bool setAttachment(const std::string& slot, const std::string& attachment);
  // Shows a whole image file as the slot's attachment, centred on its bone.
  bool setSlotImage(const std::string& slot, const std::string& imageFile);
  // Shows a whole image file where the slot's current attachment sits (its
  // x, y and rotation; scale 1), shifted by `offset` whole pixels inside its
  // box. False when the slot or the image is missing.
  bool setSlotImageAt(const std::string& slot, const std::string& imageFile, Vec2 offset);
  // A region attachment named after the slot, made from the whole image and
  // placed where the slot's current attachment sits (its x, y and rotation;
  // scale 1), the picture shifted by `offset` rounded to whole pixels. Its
  // texture is null when the image is missing; x, y and rotation stay 0
  // when the slot is.
  ImageAttachment makeImageAttachment(const std::string& slot, const std::string& imageFile,
                                      Vec2 offset);
  // Shows such an attachment in the slot until the next set-up pose or
  // attachment change. False when the slot or the image is missing.
  bool setSlotAttachment(const std::string& slot, const ImageAttachment& attachment);
  // Duration of an animation by name, 0 when missing.
  float animationDuration(const std::string& name) const;
  std::vector<std::pair<std::string, float>> animations() const;
  bool hasAnimation(const std::string& name) const;

  // Box of every visible region attachment, in node space.
  Rect skeletonBounds() const;
  // Where the skeleton's origin (root bone space 0,0) lies in node space.
  // The node's content size and anchor are set from the set-up pose bounds
  // so that getBoundingBox() covers the skeleton; the origin then sits at
  // the anchor, i.e. at the node's position.
  Vec2 skeletonOrigin() const { return origin_; }

  // Advances the tracks and poses the bones (scheduled every frame while
  // the node runs; tests may call it directly).
  void advance(float dt);
  void draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) override;
  void onEnter() override;

 private:
  void buildPose();
  void applyAnimations();
  void updateWorldTransforms();
  // queue.front() is the current entry; a deque keeps TrackEntry pointers
  // valid while entries are queued behind.
  struct Track {
    std::deque<TrackEntry> queue;
  };
  void promoteQueued(Track& t);
  const RegionAttachment* attachmentOf(const Slot& s) const;
  // Corners (bl, br, tl, tr) of what a slot shows, node space; false if none.
  bool slotQuad(const Slot& s, Vec2 out[4], float uv[8]) const;
  std::shared_ptr<SkeletonData> data_;
  std::string jsonFile_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  std::vector<Slot*> drawOrder_;
  std::vector<Track> tracks_;
  float timeScale_ = 1;
  Vec2 origin_;
  // The atlas pages this node has drawn from, by page index: the node keeps
  // them loaded while it lives, the shared data does not.
  std::vector<std::shared_ptr<Texture>> pages_;
};

}  // namespace eng
