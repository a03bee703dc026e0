// The skeleton node: live bones and slots built from shared SkeletonData,
// animation tracks, posing and drawing of region attachments.
//
// Pose model. Every frame that has a track entry playing starts from the
// bones' set-up values and applies each track's current animation in track
// order (later tracks win where they key the same bone). Slots are not
// reset: colours and attachments change only through their timelines and
// the node's own calls, so a slot the game hid stays hidden. With no track
// playing the last pose stays as it is.
//
// Bounding box. The node keeps the usual node model (children and hit tests
// work in the content box), so the skeleton is drawn shifted: the set-up
// pose bounds become the content box and the anchor is put on the
// skeleton's origin. The node's position is therefore where the root bone
// stands, and getBoundingBox() covers the set-up pose.
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/skeleton/skeleton_data.h"

namespace eng {

namespace {

// Bone::name() and Slot::name() return references, so the empty name needs storage that outlives
// the call.
const std::string kNoName;

// Adding 0.5 rounds to the nearest step instead of cutting off: 0.5 becomes 128, not 127. The
// clamp comes first, as converting an out-of-range float to a byte is undefined.
uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The source factors expect colours already multiplied by alpha, which is how draw() fills the
// vertices. Normal leaves the switch and shares the final return.
BlendFunc blendOf(SlotBlend b) {
  switch (b) {
    case SlotBlend::Additive:
      return {BlendFactor::One, BlendFactor::One};
    case SlotBlend::Multiply:
      return {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha};
    case SlotBlend::Screen:
      return {BlendFactor::One, BlendFactor::OneMinusSrcColor};
    case SlotBlend::Normal:
      break;
  }
  return BlendFunc::alphaPremultiplied();
}

void emitAnim(const std::string& file, const char* op, int track, const std::string& name,
              bool loop) {
  trace::emit("anim",
              {{"skeleton", file}, {"op", op}, {"track", track}, {"name", name}, {"loop", loop}});
}

float cosDeg(float d) { return std::cos(degToRad(d)); }
float sinDeg(float d) { return std::sin(degToRad(d)); }

}  // namespace

const std::string& Bone::name() const { return data ? data->name : kNoName; }
const std::string& Slot::name() const { return data ? data->name : kNoName; }

// ---- creation ----------------------------------------------------------------

std::shared_ptr<SkeletonAnimation> SkeletonAnimation::createWithFiles(const std::string& jsonFile,
                                                                      const std::string& atlasFile,
                                                                      float scale) {
  std::shared_ptr<SkeletonData> data;
  // When the atlas cannot be loaded the skeleton file is not tried either. The caller still gets a
  // node, one without data that draws nothing, rather than null.
  if (auto atlas = loadAtlas(atlasFile)) data = loadSkeletonData(jsonFile, atlas, scale);
  return createWithData(data, jsonFile);
}

std::shared_ptr<SkeletonAnimation> SkeletonAnimation::createWithData(
    const std::shared_ptr<SkeletonData>& data, const std::string& jsonFile) {
  auto node = std::make_shared<SkeletonAnimation>();
  node->setJsonFile(jsonFile.empty() && data ? data->name : jsonFile);
  node->setSkeletonData(data);
  return node;
}

// Measures the set-up pose with no shift, then derives the anchor and the shift from its bounds.
// For bounds starting at (-50, -10) with size 100x200 the anchor is (0.5, 0.05) and `origin_` is
// (50, 10), so the pose fills the content box from (0, 0). Null data leaves an empty node.
void SkeletonAnimation::setSkeletonData(const std::shared_ptr<SkeletonData>& data) {
  data_ = data;
  // Both belong to the old data: `pages_` is indexed by the old atlas's pages, and track entries
  // hold its animation names and durations.
  pages_.clear();
  tracks_.clear();
  // Must be zero before buildPose(), or the shift of the previous skeleton would end up in the new
  // bounds.
  origin_ = Vec2();
  buildPose();
  Rect b = skeletonBounds();
  Vec2 anchor;
  if (b.size.width > 0) anchor.x = -b.origin.x / b.size.width;
  if (b.size.height > 0) anchor.y = -b.origin.y / b.size.height;
  origin_ = Vec2(-b.origin.x, -b.origin.y);
  setContentSize(b.size);
  setAnchorPoint(anchor);
  // buildPose() computed the world values without the shift, so they are redone now that `origin_`
  // is known.
  updateWorldTransforms();
}

// Builds the live bones and slots, which point into `data_`, into each other and, through
// `drawOrder_`, into `slots_`. Each vector gets its full size before addresses are taken; resizing
// one later would leave those pointers dangling.
void SkeletonAnimation::buildPose() {
  bones_.clear();
  slots_.clear();
  drawOrder_.clear();
  if (!data_) return;
  bones_.resize(data_->bones.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BoneData& bd = data_->bones[i];
    bones_[i].data = &bd;
    bones_[i].parent = bd.parent >= 0 ? &bones_[size_t(bd.parent)] : nullptr;
  }
  slots_.resize(data_->slots.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].data = &data_->slots[i];
    // The slot's bone index is used unchecked, so the data has to name an existing bone.
    slots_[i].bone = &bones_[size_t(data_->slots[i].bone)];
  }
  setToSetupPose();
}

// ---- set-up pose -------------------------------------------------------------

namespace {
// A bone's local values as the skeleton's set-up pose gives them.
void resetBoneToSetupPose(Bone& b) {
  const BoneData& d = *b.data;
  b.x = d.x;
  b.y = d.y;
  b.rotation = d.rotation;
  b.scaleX = d.scaleX;
  b.scaleY = d.scaleY;
  b.shearX = d.shearX;
  b.shearY = d.shearY;
}
}  // namespace

// Unlike the per-frame bone reset, this also undoes what the game did to the slots: colours,
// chosen attachments, own images and the draw order.
void SkeletonAnimation::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose() {
  for (Bone& b : bones_) resetBoneToSetupPose(b);
  updateWorldTransforms();
}

void SkeletonAnimation::setSlotsToSetupPose() {
  // `drawOrder_` is refilled in slot order, which is the set-up order.
  drawOrder_.clear();
  for (Slot& s : slots_) {
    const SlotData& d = *s.data;
    s.r = d.r;
    s.g = d.g;
    s.b = d.b;
    s.a = d.a;
    s.attachmentName = d.attachment;
    s.imageAttachment.reset();
    s.imageOffset = Vec2();
    drawOrder_.push_back(&s);
  }
}

// Turns local bone values into world matrices in a single pass. A parent must stand before its
// children in `bones_`, or a child would be built on the parent's values from the previous call.
void SkeletonAnimation::updateWorldTransforms() {
  for (Bone& b : bones_) {
    // (a, c) is the bone's x axis and (b, d) its y axis, which lies 90 degrees further on.
    // Rotation 90 with scale (2, 1) gives a = 0, c = 2, b = -1, d = 0.
    float rx = b.rotation + b.shearX, ry = b.rotation + 90 + b.shearY;
    float la = cosDeg(rx) * b.scaleX, lb = cosDeg(ry) * b.scaleY;
    float lc = sinDeg(rx) * b.scaleX, ld = sinDeg(ry) * b.scaleY;
    const Bone* p = b.parent;
    if (!p) {
      b.a = la;
      b.b = lb;
      b.c = lc;
      b.d = ld;
      // Only root bones add the content box shift; the others receive it through the parent's
      // world position.
      b.worldX = b.x + origin_.x;
      b.worldY = b.y + origin_.y;
      continue;
    }
    float pa = p->a, pb = p->b, pc = p->c, pd = p->d;
    // The position goes through the parent's full matrix in every transform mode. The modes below
    // differ only in how the axes a, b, c and d are made.
    b.worldX = pa * b.x + pb * b.y + p->worldX;
    b.worldY = pc * b.x + pd * b.y + p->worldY;
    switch (b.data->mode) {
      case TransformMode::Normal:
        b.a = pa * la + pb * lc;
        b.b = pa * lb + pb * ld;
        b.c = pc * la + pd * lc;
        b.d = pc * lb + pd * ld;
        break;
      case TransformMode::OnlyTranslation:
        b.a = la;
        b.b = lb;
        b.c = lc;
        b.d = ld;
        break;
      case TransformMode::NoRotationOrReflection: {
        // Keep the parent's scale and shear, drop its rotation.
        float s = pa * pa + pc * pc, prx;
        if (s > 0.0001f) {
          // The parent's y axis is replaced by one at right angles to its x axis, with the length
          // |determinant| / |x axis|; the absolute value drops a reflection. `prx`, the parent's
          // angle, is taken off the child's own below. For a parent turned by 90 degrees and a
          // child at 0, s is 1, prx is 90 and the child's axes come out unrotated.
          s = std::fabs(pa * pd - pb * pc) / s;
          pb = pc * s;
          pd = pa * s;
          prx = std::atan2(pc, pa) * 180.0f / kPi;
        } else {
          // The parent's x axis has almost no length, so dividing by it is impossible and its
          // angle means nothing. The angle is taken from the y axis instead.
          pa = 0;
          pc = 0;
          prx = 90 - std::atan2(pd, pb) * 180.0f / kPi;
        }
        float rx2 = b.rotation + b.shearX - prx, ry2 = b.rotation + b.shearY - prx + 90;
        la = cosDeg(rx2) * b.scaleX;
        lb = cosDeg(ry2) * b.scaleY;
        lc = sinDeg(rx2) * b.scaleX;
        ld = sinDeg(ry2) * b.scaleY;
        b.a = pa * la - pb * lc;
        b.b = pa * lb - pb * ld;
        b.c = pc * la + pd * lc;
        b.d = pc * lb + pd * ld;
        break;
      }
      case TransformMode::NoScale: {
        // Keep the parent's rotation, drop its scale.
        float cs = cosDeg(b.rotation), sn = sinDeg(b.rotation);
        // (za, zc) is the direction of the child's x axis after the parent's matrix. Scaling it to
        // length 1 removes the parent's scale: a parent scaled by 3 gives (3, 0), which becomes
        // (1, 0). A near-zero length is left alone to avoid dividing by zero.
        float za = pa * cs + pb * sn, zc = pc * cs + pd * sn;
        float len = std::sqrt(za * za + zc * zc);
        if (len > 0.00001f) {
          za /= len;
          zc /= len;
        }
        // The y axis is rebuilt a quarter turn from the x axis, so the parent's shear and
        // reflection do not carry over. The child's own scale and shear are then applied to this
        // clean pair; its rotation is already inside (za, zc).
        float r = kPi / 2 + std::atan2(zc, za);
        float zb = std::cos(r), zd = std::sin(r);
        la = cosDeg(b.shearX) * b.scaleX;
        lb = cosDeg(90 + b.shearY) * b.scaleY;
        lc = sinDeg(b.shearX) * b.scaleX;
        ld = sinDeg(90 + b.shearY) * b.scaleY;
        b.a = za * la + zb * lc;
        b.b = za * lb + zb * ld;
        b.c = zc * la + zd * lc;
        b.d = zc * lb + zd * ld;
        break;
      }
    }
  }
}

// ---- tracks ------------------------------------------------------------------

namespace {

// Fixes when `next` takes over from the playing entry `cur`: at the end of
// the loop in progress (looping) or at the end of the animation (or now, if
// that has passed), plus the queued delay.
void fixStart(const TrackEntry& cur, TrackEntry& next) {
  float base;
  if (cur.loop) {
    // The time of a looping entry keeps growing and is not wrapped, so whole loops can be counted:
    // duration 2 at time 5 gives 2 * (1 + 2) = 6. With duration 0 there is no loop to wait for and
    // the base is 0.
    base = cur.duration > 0 ? cur.duration * (1 + std::floor(cur.time / cur.duration)) : 0;
  } else {
    base = std::max(cur.duration, cur.time);
  }
  next.startAt = base + std::max(0.0f, next.delay);
}

}  // namespace

// Replaces whatever the track plays or has queued. An unknown name or a negative track returns
// null and changes nothing. The returned pointer refers into the queue, so do not keep it past the
// entry's turn or a later clear.
TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  if (!data_ || track < 0) return nullptr;
  const Animation* anim = data_->findAnimation(name);
  if (!anim) return nullptr;
  // Track numbers may leave gaps; the empty tracks in between are skipped when advancing and
  // posing.
  if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
  auto& q = tracks_[size_t(track)].queue;
  q.clear();
  TrackEntry e;
  e.animation = name;
  e.loop = loop;
  e.duration = anim->duration;
  q.push_back(std::move(e));
  emitAnim(jsonFile_, "set", track, name, loop);
  return &q.back();
}

// Appends to the track's queue. On an empty track the entry is current at once and advance()
// counts its delay down; otherwise the delay is added to the moment the entry before it ends.
TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop,
                                            float delay) {
  if (!data_ || track < 0) return nullptr;
  const Animation* anim = data_->findAnimation(name);
  if (!anim) return nullptr;
  if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
  auto& q = tracks_[size_t(track)].queue;
  TrackEntry e;
  e.animation = name;
  e.loop = loop;
  e.duration = anim->duration;
  e.delay = std::max(0.0f, delay);
  q.push_back(std::move(e));
  // The start is fixed once, at the time of the call. Worked out anew each frame it would keep
  // moving to the end of the next loop and a looping entry would never give way. Entries further
  // back wait until the one before them becomes current.
  if (q.size() == 2) fixStart(q[0], q[1]);
  emitAnim(jsonFile_, "add", track, name, loop);
  return &q.back();
}

// The pose is not touched: bones and slots stay as last posed. The event uses track -1 for "all
// tracks".
void SkeletonAnimation::clearTracks() {
  tracks_.clear();
  emitAnim(jsonFile_, "clear", -1, "", false);
}

void SkeletonAnimation::clearTrack(int track) {
  if (track >= 0 && size_t(track) < tracks_.size()) tracks_[size_t(track)].queue.clear();
  emitAnim(jsonFile_, "clear", track, "", false);
}

// The current entry may still be waiting out its delay, in which case it does not affect the pose
// yet.
TrackEntry* SkeletonAnimation::getCurrent(int track) {
  if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
  auto& q = tracks_[size_t(track)].queue;
  return q.empty() ? nullptr : &q.front();
}

TrackEntry* SkeletonAnimation::getNext(int track) {
  if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
  auto& q = tracks_[size_t(track)].queue;
  return q.size() < 2 ? nullptr : &q[1];
}

size_t SkeletonAnimation::queuedCount(int track) const {
  if (track < 0 || size_t(track) >= tracks_.size()) return 0;
  size_t n = tracks_[size_t(track)].queue.size();
  return n > 0 ? n - 1 : 0;
}

// Drops the finished entry and starts the next one. The queue needs at least two entries and a
// fixed start for the second.
void SkeletonAnimation::promoteQueued(Track& t) {
  // The time past the handover is passed on, so no time is lost between animations: 2.1 against a
  // start of 2.0 starts the next entry at 0.1. It must be read before the pop removes the old
  // entry.
  float over = t.queue.front().time - t.queue[1].startAt;
  t.queue.pop_front();
  TrackEntry& cur = t.queue.front();
  cur.delay = 0;  // already waited for as part of startAt
  cur.time = std::max(0.0f, over);
  // A negative startAt marks an entry whose start is not fixed yet. It can be fixed now, because
  // the entry before it is finally running.
  if (t.queue.size() > 1 && t.queue[1].startAt < 0) fixStart(cur, t.queue[1]);
}

// Per frame: moves every track's clock, hands over to queued entries, then poses the bones and
// rebuilds the world matrices.
void SkeletonAnimation::advance(float dt) {
  if (!data_) return;
  // A negative step or time scale counts as zero, so animations stand still rather than run
  // backwards.
  dt = std::max(0.0f, dt * timeScale_);
  for (Track& t : tracks_) {
    if (t.queue.empty()) continue;
    TrackEntry& cur = t.queue.front();
    float step = dt;
    // The delay uses up the frame's time first and only the rest plays: a delay of 0.3 with a step
    // of 0.5 leaves 0.2 for the animation.
    if (cur.delay > 0) {
      float wait = std::min(cur.delay, step);
      cur.delay -= wait;
      step -= wait;
    }
    cur.time += step;
    // A loop, since one long frame can run past several short entries. Each handover shortens the
    // queue, so it ends.
    while (t.queue.size() > 1) {
      if (t.queue[1].startAt < 0) fixStart(t.queue.front(), t.queue[1]);
      if (t.queue.front().time < t.queue[1].startAt) break;
      promoteQueued(t);
    }
  }
  applyAnimations();
  // Has to follow applyAnimations(), which writes only local values; drawing reads the world ones.
  updateWorldTransforms();
}

// Writes the pose for the current track times into bones, slots and draw order. It does not move
// time.
void SkeletonAnimation::applyAnimations() {
  bool playing = false;
  for (const Track& t : tracks_)
    if (!t.queue.empty() && t.queue.front().delay <= 0) playing = true;
  if (!playing) return;

  // Timelines hold changes relative to the set-up pose, and a bone that is no longer keyed has to
  // return to it. The reset happens once, before the first track, so that tracks can build on each
  // other.
  for (Bone& b : bones_) resetBoneToSetupPose(b);

  for (const Track& t : tracks_) {
    if (t.queue.empty()) continue;
    const TrackEntry& e = t.queue.front();
    if (e.delay > 0) continue;
    const Animation* anim = data_->findAnimation(e.animation);
    if (!anim) continue;
    float time = e.time;
    if (e.loop && anim->duration > 0) {
      // A looping time is wrapped here for reading only: time 5 with duration 2 reads the keys at
      // 1. An animation that does not loop holds its end.
      time = std::fmod(time, anim->duration);
    } else {
      time = std::min(time, anim->duration);
    }

    for (const BoneTimeline& tl : anim->bones) {
      int i = frameAt(tl.frames, time);
      // No key applies at this time, so the bone keeps its set-up value or what an earlier track
      // gave it.
      if (i < 0) continue;
      const auto& f0 = tl.frames[size_t(i)];
      float v1 = f0.v1, v2 = f0.v2;
      // After the last key its value is held as it is.
      if (size_t(i) + 1 < tl.frames.size()) {
        const auto& f1 = tl.frames[size_t(i) + 1];
        float span = f1.time - f0.time;
        // Two keys at the same time would divide by zero; the later one is taken in full instead.
        float pct = span > 0 ? std::clamp((time - f0.time) / span, 0.0f, 1.0f) : 1.0f;
        pct = f0.curve.apply(pct);
        if (tl.kind == BoneTimeline::Rotate) {
          // Angles repeat every full turn, so the difference is wrapped before it is blended,
          // unlike the plain values below.
          v1 = f0.v1 + wrapDegrees(f1.v1 - f0.v1) * pct;
        } else {
          v1 = f0.v1 + (f1.v1 - f0.v1) * pct;
          v2 = f0.v2 + (f1.v2 - f0.v2) * pct;
        }
      }
      Bone& b = bones_[size_t(tl.bone)];
      const BoneData& d = *b.data;
      // Each case starts from the set-up value `d`, not from the bone's current one, so a later
      // track replaces an earlier track's value instead of adding to it. Scale multiplies, the
      // rest adds: a set-up scale of 2 with a key of 0.5 gives 1.
      switch (tl.kind) {
        case BoneTimeline::Rotate:
          b.rotation = d.rotation + v1;
          break;
        case BoneTimeline::Translate:
          b.x = d.x + v1;
          b.y = d.y + v2;
          break;
        case BoneTimeline::Scale:
          b.scaleX = d.scaleX * v1;
          b.scaleY = d.scaleY * v2;
          break;
        case BoneTimeline::Shear:
          b.shearX = d.shearX + v1;
          b.shearY = d.shearY + v2;
          break;
      }
    }

    for (const AttachmentTimeline& tl : anim->attachments) {
      int i = frameAt(tl.frames, time);
      if (i < 0) continue;
      Slot& s = slots_[size_t(tl.slot)];
      const std::string& name = tl.frames[size_t(i)].name;
      // An image the game put on the slot survives while the timeline keeps naming the same
      // attachment; it is dropped only when the name really changes.
      if (name != s.attachmentName) {
        s.attachmentName = name;
        s.imageAttachment.reset();
      }
    }

    // Colour keys hold the full slot colour, not a change to the set-up colour, and are blended
    // channel by channel.
    for (const ColorTimeline& tl : anim->colors) {
      int i = frameAt(tl.frames, time);
      if (i < 0) continue;
      const auto& f0 = tl.frames[size_t(i)];
      float r = f0.r, g = f0.g, bl = f0.b, a = f0.a;
      if (size_t(i) + 1 < tl.frames.size()) {
        const auto& f1 = tl.frames[size_t(i) + 1];
        float span = f1.time - f0.time;
        float pct = span > 0 ? std::clamp((time - f0.time) / span, 0.0f, 1.0f) : 1.0f;
        pct = f0.curve.apply(pct);
        r += (f1.r - r) * pct;
        g += (f1.g - g) * pct;
        bl += (f1.b - bl) * pct;
        a += (f1.a - a) * pct;
      }
      Slot& s = slots_[size_t(tl.slot)];
      s.r = r;
      s.g = g;
      s.b = bl;
      s.a = a;
    }

    if (!anim->drawOrder.frames.empty()) {
      int i = frameAt(anim->drawOrder.frames, time);
      if (i >= 0) {
        const auto& order = anim->drawOrder.frames[size_t(i)].order;
        // An order lists the slot index for each drawing position and needs one entry per slot. An
        // empty list stands for the set-up order.
        for (size_t k = 0; k < drawOrder_.size(); ++k)
          drawOrder_[k] = &slots_[order.empty() ? k : size_t(order[k])];
      }
    }
  }
}

// ---- slots and bones -----------------------------------------------------------

Slot* SkeletonAnimation::findSlot(const std::string& name) {
  for (Slot& s : slots_)
    if (s.data->name == name) return &s;
  return nullptr;
}

Bone* SkeletonAnimation::findBone(const std::string& name) {
  for (Bone& b : bones_)
    if (b.data->name == name) return &b;
  return nullptr;
}

// An empty name hides the slot. Any other name must exist in the default skin for this slot, else
// nothing changes and the result is false. Success also removes an own image. A playing attachment
// timeline can override the choice on a later frame.
bool SkeletonAnimation::setAttachment(const std::string& slot, const std::string& attachment) {
  Slot* s = findSlot(slot);
  if (!s) return false;
  if (!attachment.empty()) {
    // `data_` needs no check here: a slot was found, and slots exist only with data.
    const Skin* skin = data_->defaultSkin();
    if (!skin || !skin->find(s->data->index, attachment)) return false;
  }
  s->attachmentName = attachment;
  s->imageAttachment.reset();
  s->imageOffset = Vec2();
  return true;
}

// Shows a picture of the game's own in the slot, centred on the bone and unrotated. If the image
// cannot be loaded the slot stays as it was.
bool SkeletonAnimation::setSlotImage(const std::string& slot, const std::string& imageFile) {
  Slot* s = findSlot(slot);
  if (!s) return false;
  auto tex = TextureCache::instance().addImage(imageFile);
  if (!tex) return false;
  s->imageAttachment = tex;
  s->imageX = s->imageY = s->imageRotation = 0;
  s->imageOffset = Vec2();
  return true;
}

// Like setSlotImage(), but the picture takes over the place and rotation of the attachment it
// covers, plus an offset rounded to whole units.
bool SkeletonAnimation::setSlotImageAt(const std::string& slot, const std::string& imageFile,
                                       Vec2 offset) {
  Slot* s = findSlot(slot);
  if (!s) return false;
  auto tex = TextureCache::instance().addImage(imageFile);
  if (!tex) return false;
  // The placement is read only when no own image is set yet. Swapping one image for another
  // therefore keeps the first placement.
  if (!s->imageAttachment) {
    const RegionAttachment* att = attachmentOf(*s);
    s->imageX = att ? att->x : 0;
    s->imageY = att ? att->y : 0;
    s->imageRotation = att ? att->rotation : 0;
  }
  s->imageAttachment = tex;
  s->imageOffset = Vec2(std::round(offset.x), std::round(offset.y));
  return true;
}

// Only prepares a value for setSlotAttachment() and leaves the slot alone. If the image fails to
// load, `texture` is null, which setSlotAttachment() refuses. Placement comes from the slot's own
// image if there is one, else from its attachment.
ImageAttachment SkeletonAnimation::makeImageAttachment(const std::string& slot,
                                                       const std::string& imageFile, Vec2 offset) {
  ImageAttachment out;
  out.name = slot;
  out.texture = TextureCache::instance().addImage(imageFile);
  if (out.texture) {
    out.width = float(out.texture->pixelsWide());
    out.height = float(out.texture->pixelsHigh());
  }
  out.regionOffset = Vec2(std::round(offset.x), std::round(offset.y));
  if (Slot* s = findSlot(slot)) {
    if (s->imageAttachment) {
      out.x = s->imageX;
      out.y = s->imageY;
      out.rotation = s->imageRotation;
    } else if (const RegionAttachment* att = attachmentOf(*s)) {
      out.x = att->x;
      out.y = att->y;
      out.rotation = att->rotation;
    }
  }
  return out;
}

bool SkeletonAnimation::setSlotAttachment(const std::string& slot,
                                          const ImageAttachment& attachment) {
  Slot* s = findSlot(slot);
  if (!s || !attachment.texture) return false;
  s->imageAttachment = attachment.texture;
  s->imageX = attachment.x;
  s->imageY = attachment.y;
  s->imageRotation = attachment.rotation;
  s->imageOffset = attachment.regionOffset;
  return true;
}

// Null when the slot is hidden, when there is no default skin, or when the skin has no attachment
// of that name for this slot. An own image is not considered here; callers check for it first.
const RegionAttachment* SkeletonAnimation::attachmentOf(const Slot& s) const {
  if (!data_ || s.attachmentName.empty()) return nullptr;
  const Skin* skin = data_->defaultSkin();
  return skin ? skin->find(s.data->index, s.attachmentName) : nullptr;
}

// Gives the slot's four corners in the node's content space and their texture coordinates, both in
// the order (low x, low y), (high x, low y), (low x, high y), (high x, high y). False means there
// is nothing to show.
bool SkeletonAnimation::slotQuad(const Slot& s, Vec2 out[4], float uv[8]) const {
  float local[8];
  if (s.imageAttachment) {
    float w = float(s.imageAttachment->pixelsWide()), h = float(s.imageAttachment->pixelsHigh());
    // The offset is applied before the rotation, so it turns with the image. A 100 wide image with
    // offset 10 runs from -40 to 60.
    float x0 = -w / 2 + s.imageOffset.x, y0 = -h / 2 + s.imageOffset.y;
    float c[4][2] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
    float cs = cosDeg(s.imageRotation), sn = sinDeg(s.imageRotation);
    for (int i = 0; i < 4; ++i) {
      local[i * 2] = c[i][0] * cs - c[i][1] * sn + s.imageX;
      local[i * 2 + 1] = c[i][0] * sn + c[i][1] * cs + s.imageY;
    }
    // v grows down the image while y grows up, so the low corners get v = 1.
    const float full[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    std::copy(full, full + 8, uv);
  } else {
    const RegionAttachment* att = attachmentOf(s);
    if (!att || !att->region) return false;
    std::copy(att->offset, att->offset + 8, local);
    const AtlasRegion& r = *att->region;
    if (r.rotate) {
      // The region lies turned on the page, so the axes swap: moving along local x changes v,
      // moving along local y changes u.
      const float q[8] = {r.u2, r.v2, r.u2, r.v, r.u, r.v2, r.u, r.v};
      std::copy(q, q + 8, uv);
    } else {
      const float q[8] = {r.u, r.v2, r.u2, r.v2, r.u, r.v, r.u2, r.v};
      std::copy(q, q + 8, uv);
    }
  }
  const Bone& b = *s.bone;
  for (int i = 0; i < 4; ++i) {
    float lx = local[i * 2], ly = local[i * 2 + 1];
    // The bone's world position already contains the content box shift, so no further offset is
    // needed.
    out[i] = Vec2(b.a * lx + b.b * ly + b.worldX, b.c * lx + b.d * ly + b.worldY);
  }
  return true;
}

float SkeletonAnimation::animationDuration(const std::string& name) const {
  const Animation* a = data_ ? data_->findAnimation(name) : nullptr;
  return a ? a->duration : 0;
}

std::vector<std::pair<std::string, float>> SkeletonAnimation::animations() const {
  std::vector<std::pair<std::string, float>> out;
  if (data_)
    for (auto& a : data_->animations) out.emplace_back(a.name, a.duration);
  return out;
}

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
  return data_ && data_->findAnimation(name);
}

// ---- bounds and drawing ----------------------------------------------------------

Rect SkeletonAnimation::skeletonBounds() const {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Slot* s : drawOrder_) {
    // An own image hides the attachment completely, so the attachment's tint and alpha are left
    // out too; draw() follows the same rule.
    const RegionAttachment* att = s->imageAttachment ? nullptr : attachmentOf(*s);
    float alpha = s->a * (att ? att->a : 1);
    if (alpha <= 0) continue;
    Vec2 q[4];
    float uv[8];
    if (!slotQuad(*s, q, uv)) continue;
    for (const Vec2& p : q) {
      if (!any) {
        x0 = x1 = p.x;
        y0 = y1 = p.y;
        any = true;
      }
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
  }
  return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// Emits one quad per visible slot in `drawOrder_`, so later slots cover earlier ones. Slots
// without a texture are skipped and the rest still appear.
void SkeletonAnimation::draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) {
  if (!data_) return;
  float nodeAlpha = float(opacity) / 255.0f;
  for (const Slot* s : drawOrder_) {
    const RegionAttachment* att = s->imageAttachment ? nullptr : attachmentOf(*s);
    float alpha = s->a * (att ? att->a : 1) * nodeAlpha;
    if (alpha <= 0) continue;
    std::shared_ptr<Texture> tex;
    if (s->imageAttachment) {
      tex = s->imageAttachment;
    } else if (att && att->region && data_->atlas) {
      if (const AtlasPage* page = data_->atlas->pageOf(*att->region)) {
        const size_t i = size_t(att->region->page);
        if (pages_.size() <= i) pages_.resize(i + 1);
        // AtlasPage holds its texture only weakly; keeping it in `pages_` is what keeps the image
        // loaded while this node uses it. The cache fills on first use, one entry per page index.
        if (!pages_[i]) pages_[i] = page->texture();
        tex = pages_[i];
      }
    }
    if (!tex) continue;
    Vec2 q[4];
    float uv[8];
    if (!slotQuad(*s, q, uv)) continue;
    // Vertex colours are premultiplied by their alpha, like the textures.
    float r = s->r * (att ? att->r : 1) * float(color.r) / 255.0f * alpha;
    float g = s->g * (att ? att->g : 1) * float(color.g) / 255.0f * alpha;
    float b = s->b * (att ? att->b : 1) * float(color.b) / 255.0f * alpha;
    // The colours already contain alpha, so full red at alpha 0.5 becomes (128, 0, 0, 128).
    Color4B c{toByte(r), toByte(g), toByte(b), toByte(alpha)};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      v[i].pos = toWorld.apply(q[i]);
      v[i].u = uv[i * 2];
      v[i].v = uv[i * 2 + 1];
      v[i].color = c;
    }
    out.addQuad(tex, blendOf(s->data->blend), v);
  }
}

void SkeletonAnimation::onEnter() {
  Node::onEnter();
  // The callback captures a bare `this`, so it must not run after the node is gone.
  scheduleUpdate([this](float dt) { advance(dt); }, "skeleton-advance");
}

}  // namespace eng
