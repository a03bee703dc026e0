// Reader of skeleton files in the common JSON export layout (3.x): the
// `skeleton` header, `bones`, `slots`, `skins` (an object of skins up to
// 3.7, an array of named skins from 3.8), region attachments, and
// `animations` with bone rotate / translate / scale / shear timelines, slot
// attachment and colour timelines and draw-order keys. Meshes, constraints,
// events and the other parts this runtime does not draw are skipped; the
// reader names them in one log line per file.
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>

#include "engine/base/log.h"
#include "engine/skeleton/skeleton_data.h"

namespace eng {

namespace dom = simdjson::dom;
using Value = dom::element;

namespace {

// The files have always been read as if each object were a map from key to
// value: a key given twice counts with its last value, and the members of an
// object (animations, timelines, skins) come in key order. These helpers keep
// that reading over the parsed document.

bool isObject(Value v) { return v.type() == dom::element_type::OBJECT; }
bool isArray(Value v) { return v.type() == dom::element_type::ARRAY; }
bool isString(Value v) { return v.type() == dom::element_type::STRING; }
bool isNull(Value v) { return v.type() == dom::element_type::NULL_VALUE; }
// The parser keeps whole and fractional numbers as different types, so 1 and 1.5 in a file arrive
// differently; all three kinds count as numbers here.
bool isNumber(Value v) {
  auto t = v.type();
  return t == dom::element_type::INT64 || t == dom::element_type::UINT64 ||
         t == dom::element_type::DOUBLE;
}

// Unchecked access: the caller must have tested the type first, because value_unsafe() skips the
// error test. The same holds for asArray.
dom::object asObject(Value v) { return v.get_object().value_unsafe(); }
dom::array asArray(Value v) { return v.get_array().value_unsafe(); }

// The member `key` of an object (its last one); false when the value is not
// an object or has no such member.
bool find(Value obj, std::string_view key, Value& out) {
  if (!isObject(obj)) return false;
  // The scan goes on after a match so that a repeated key ends with its last value. When nothing
  // matches, `out` is left as it was.
  bool found = false;
  for (dom::key_value_pair kv : asObject(obj)) {
    if (kv.key == key) {
      out = kv.value;
      found = true;
    }
  }
  return found;
}

bool contains(Value obj, std::string_view key) {
  Value unused;
  return find(obj, key, unused);
}

using Members = std::vector<std::pair<std::string_view, Value>>;

// An object's members in key order, each key once with its last value.
Members members(Value obj) {
  Members all;
  for (dom::key_value_pair kv : asObject(obj)) all.emplace_back(kv.key, kv.value);
  // The sort has to be stable: equal keys stay in file order, so the last of a run is the last one
  // written. {"b":1,"a":2,"b":3} sorts to a:2, b:1, b:3 and leaves a:2, b:3.
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Members out;
  out.reserve(all.size());
  // An entry is kept only when the next one has a different key, which picks the last of each run.
  for (size_t i = 0; i < all.size(); ++i)
    if (i + 1 == all.size() || all[i + 1].first != all[i].first) out.push_back(all[i]);
  return out;
}

// Call only after isNumber(): whatever is not an integer type is read as a double without a check.
float toFloat(Value v) {
  switch (v.type()) {
    case dom::element_type::INT64:
      return float(int64_t(v.get_int64().value_unsafe()));
    case dom::element_type::UINT64:
      return float(uint64_t(v.get_uint64().value_unsafe()));
    default:
      return float(v.get_double().value_unsafe());
  }
}

float num(Value j, std::string_view key, float def) {
  Value v;
  // A value of the wrong type is treated like a missing one and gives the default, not an error.
  // The other num and str helpers do the same.
  if (!find(j, key, v) || !isNumber(v)) return def;
  return toFloat(v);
}

std::string str(Value j, std::string_view key, const std::string& def = "") {
  Value v;
  if (!find(j, key, v) || !isString(v)) return def;
  return std::string(v.get_string().value_unsafe());
}

using Picked = std::optional<Value>;

// The members named in `keys` in one pass over an object (key frames are most
// of a file); a key given twice counts with its last value, a missing one is
// empty.
template <size_t N>
std::array<Picked, N> pick(Value obj, const std::array<std::string_view, N>& keys) {
  // `obj` must already be known to be an object; frameList tests that before it calls a fill
  // function. Results sit at the same positions as their names in `keys`.
  std::array<Picked, N> out{};
  for (dom::key_value_pair kv : asObject(obj)) {
    for (size_t i = 0; i < N; ++i) {
      if (kv.key == keys[i]) {
        out[i] = kv.value;
        // The names in `keys` must differ: a member goes to the first place that matches and to no
        // other.
        break;
      }
    }
  }
  return out;
}

float num(const Picked& v, float def) { return v && isNumber(*v) ? toFloat(*v) : def; }

std::string str(const Picked& v, const std::string& def = "") {
  return v && isString(*v) ? std::string(v->get_string().value_unsafe()) : def;
}

// "rrggbbaa" (alpha optional) into 0..1 floats; false when not hex.
bool parseColor(const std::string& hex, float& r, float& g, float& b, float& a) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Reads the two digits at `i`; strtol has to reach the terminator or the pair is refused. "80"
  // is 128, which gives 128 / 255, about 0.502.
  auto byte = [&](size_t i, float& out) {
    char buf[3] = {hex[i], hex[i + 1], 0};
    char* end = nullptr;
    long v = std::strtol(buf, &end, 16);
    if (*end != '\0') return false;
    out = float(v) / 255.0f;
    return true;
  };
  // Alpha is set before the pairs are read, so a six-digit colour comes out opaque. Reading stops
  // at the first bad pair with the earlier channels already written; the callers give up on the
  // whole file then.
  a = 1;
  return byte(0, r) && byte(2, g) && byte(4, b) && (hex.size() == 6 || byte(6, a));
}

// Fills `data` in place, section by section. Each step returns false on an unusable file, and that
// result is handed up to read(). Content that is merely not drawn, or has no region, goes into the
// two sets for the log line and does not stop the reading.
struct Reader {
  SkeletonData& data;
  float scale;
  std::set<std::string> skipped;
  std::set<std::string> missingRegions;
  std::string error;

  // Returns false so that callers can write `return fail(...)`. The first reason is kept, and
  // later ones do not replace it.
  bool fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }

  // A key frame's curve from its "curve" value and, in the later 3.x layout,
  // "c2".."c4".
  Curve readCurve(const Picked& curve, const Picked& c2, const Picked& c3, const Picked& c4) {
    Curve c;
    // No "curve" value means linear, and so does a string other than "stepped".
    if (!curve) return c;
    Value v = *curve;
    if (isString(v)) {
      if (v.get_string().value_unsafe() == "stepped") c.type = Curve::Stepped;
    } else if (isArray(v) && asArray(v).size() >= 4) {
      // [cx1, cy1, cx2, cy2]
      Value p[4];
      int i = 0;
      for (Value e : asArray(v)) {
        // The size test above guarantees four values, so `p` is filled completely; further values
        // are ignored.
        if (i == 4) break;
        p[i++] = e;
      }
      c.type = Curve::Bezier;
      c.cx1 = isNumber(p[0]) ? toFloat(p[0]) : 0;
      c.cy1 = isNumber(p[1]) ? toFloat(p[1]) : 0;
      c.cx2 = isNumber(p[2]) ? toFloat(p[2]) : 1;
      c.cy2 = isNumber(p[3]) ? toFloat(p[3]) : 1;
    } else if (isNumber(v)) {
      // The later 3.x layout: "curve" is cx1, then "c2".."c4".
      c.type = Curve::Bezier;
      // Left-out handles take the values 0, 1, 1. A key with "curve": 0.25 and "c3": 0.75 becomes
      // the handles (0.25, 0) and (0.75, 1).
      c.cx1 = toFloat(v);
      c.cy1 = num(c2, 0);
      c.cx2 = num(c3, 1);
      c.cy2 = num(c4, 1);
    }
    return c;
  }

  bool readBones(Value root) {
    Value list;
    // A missing section is not an error; the list just stays empty. Slots and skins are treated
    // alike.
    if (!find(root, "bones", list)) return true;
    if (!isArray(list)) return fail("\"bones\" is not a list");
    for (Value jb : asArray(list)) {
      if (!isObject(jb)) return fail("a bone is not an object");
      BoneData b;
      // The index equals the bone's position in data.bones. Parents, slots and timelines store
      // this number, so the list must not be reordered later.
      b.index = int(data.bones.size());
      b.name = str(jb, "name");
      if (b.name.empty()) return fail("a bone has no name");
      std::string parent = str(jb, "parent");
      if (!parent.empty()) {
        // Only bones read so far can be found, so a parent must be listed before its children.
        // This guarantees parent < index and rules out cycles, which lets a single pass in list
        // order handle parents first.
        b.parent = data.findBone(parent);
        if (b.parent < 0) return fail("parent bone not found: " + parent);
      }
      // The load scale applies to lengths and positions only; angles, scale factors and shear have
      // no length unit and are taken as written.
      b.length = num(jb, "length", 0) * scale;
      b.x = num(jb, "x", 0) * scale;
      b.y = num(jb, "y", 0) * scale;
      b.rotation = num(jb, "rotation", 0);
      b.scaleX = num(jb, "scaleX", 1);
      b.scaleY = num(jb, "scaleY", 1);
      b.shearX = num(jb, "shearX", 0);
      b.shearY = num(jb, "shearY", 0);
      // An unknown mode name leaves the bone at Normal.
      std::string mode = str(jb, "transform", "normal");
      if (mode == "onlyTranslation") {
        b.mode = TransformMode::OnlyTranslation;
      } else if (mode == "noRotationOrReflection") {
        b.mode = TransformMode::NoRotationOrReflection;
      } else if (mode == "noScale" || mode == "noScaleOrReflection") {
        b.mode = TransformMode::NoScale;
      }
      // Early 3.x files say the same with two flags.
      Value ir;
      // Tested after "transform", so an explicit false here wins over the mode named there. Only a
      // real boolean counts; a number or string is ignored.
      if (find(jb, "inheritRotation", ir) && ir.type() == dom::element_type::BOOL &&
          !ir.get_bool().value_unsafe())
        b.mode = TransformMode::NoRotationOrReflection;
      data.bones.push_back(std::move(b));
    }
    return true;
  }

  bool readSlots(Value root) {
    Value list;
    if (!find(root, "slots", list)) return true;
    if (!isArray(list)) return fail("\"slots\" is not a list");
    for (Value js : asArray(list)) {
      if (!isObject(js)) return fail("a slot is not an object");
      SlotData s;
      s.index = int(data.slots.size());
      s.name = str(js, "name");
      if (s.name.empty()) return fail("a slot has no name");
      std::string bone = str(js, "bone");
      // A slot without a "bone" fails here too: it looks up the empty name, which readBones never
      // lets a bone have.
      s.bone = data.findBone(bone);
      if (s.bone < 0) return fail("slot bone not found: " + bone);
      std::string color = str(js, "color");
      // Without a colour the slot keeps its opaque white default; a colour that is present but
      // unreadable fails the file.
      if (!color.empty() && !parseColor(color, s.r, s.g, s.b, s.a))
        return fail("bad slot colour: " + color);
      if (contains(js, "dark")) skipped.insert("two-colour tint");
      // Only the name is stored. It is not checked against the skins, which are read after the
      // slots.
      s.attachment = str(js, "attachment");
      // An unknown blend name leaves the slot at Normal.
      std::string blend = str(js, "blend", "normal");
      if (blend == "additive") s.blend = SlotBlend::Additive;
      if (blend == "multiply") s.blend = SlotBlend::Multiply;
      if (blend == "screen") s.blend = SlotBlend::Screen;
      data.slots.push_back(std::move(s));
    }
    return true;
  }

  // Reads one skin from its map of slot name to attachments. Both file layouts end up here, since
  // readSkins unwraps the list form first.
  bool readSkin(const std::string& name, Value slotMap) {
    if (!isObject(slotMap)) return fail("skin " + name + " is not an object");
    Skin skin;
    skin.name = name;
    for (const auto& [slotName, attachments] : members(slotMap)) {
      std::string slotKey(slotName);
      int slot = data.findSlot(slotKey);
      if (slot < 0) return fail("skin slot not found: " + slotKey);
      if (!isObject(attachments)) return fail("skin slot " + slotKey + " is not an object");
      for (const auto& [attName, ja] : members(attachments)) {
        std::string key(attName);
        if (!isObject(ja)) return fail("attachment " + key + " is not an object");
        // An attachment without a "type" is a region.
        std::string type = str(ja, "type", "region");
        if (type != "region") {
          skipped.insert(type + " attachments");
          // The skipped attachment is not stored, so Skin::find returns null for its name.
          continue;
        }
        RegionAttachment att;
        // The name falls back to the key and the path to the name. Key "arm" with "name": "arm2"
        // and no path looks for the region "arm2" but is still found in the skin as "arm".
        att.name = str(ja, "name", key);
        att.path = str(ja, "path", att.name);
        att.x = num(ja, "x", 0) * scale;
        att.y = num(ja, "y", 0) * scale;
        att.rotation = num(ja, "rotation", 0);
        att.scaleX = num(ja, "scaleX", 1);
        att.scaleY = num(ja, "scaleY", 1);
        // The default size of 32 is in file units, so it is scaled like a written size: 16 at
        // scale 0.5.
        att.width = num(ja, "width", 32) * scale;
        att.height = num(ja, "height", 32) * scale;
        std::string color = str(ja, "color");
        if (!color.empty() && !parseColor(color, att.r, att.g, att.b, att.a))
          return fail("bad attachment colour: " + color);
        // The pointer leads into the atlas's own region list. It stays valid because `data` holds
        // the atlas, and only as long as that list is not changed.
        if (data.atlas) att.region = data.atlas->findRegion(att.path);
        // A missing region does not fail the file: the attachment is kept with a null region, and
        // its path goes into the log line.
        if (!att.region) missingRegions.insert(att.path);
        // Must come after position, size, scale, rotation and region are set, because the corners
        // are computed from all of them.
        att.updateOffset();
        // Stored under the key from the file, not under att.name, since the two can differ.
        skin.attachments[{slot, std::move(key)}] = std::move(att);
      }
    }
    data.skins.push_back(std::move(skin));
    return true;
  }

  bool readSkins(Value root) {
    Value skins;
    if (!find(root, "skins", skins)) return true;
    if (isObject(skins)) {
      // In the object form the skins are added in key order, while the list form below keeps file
      // order. This decides which one defaultSkin() falls back to.
      for (const auto& [name, sk] : members(skins))
        if (!readSkin(std::string(name), sk)) return false;
      return true;
    }
    if (isArray(skins)) {
      for (Value sk : asArray(skins)) {
        if (!isObject(sk)) return fail("a skin is not an object");
        Value att;
        if (!find(sk, "attachments", att)) {
          // A skin with no attachments is still added, so that findSkin() knows its name.
          data.skins.push_back(Skin{str(sk, "name", "default"), {}});
          continue;
        }
        if (!readSkin(str(sk, "name", "default"), att)) return false;
        for (const char* part : {"bones", "ik", "transform", "path"})
          if (contains(sk, part)) skipped.insert("skin constraints");
      }
      return true;
    }
    return fail("\"skins\" is neither an object nor a list");
  }

  // The key frames of one timeline of animation `anim`; `fill` reads a key
  // frame's time and values.
  template <class Frame, class Fill>
  bool frameList(Value j, const std::string& anim, std::string_view what,
                 std::vector<Frame>& frames, float& duration, const Fill& fill) {
    // Built as a lambda so that the text is put together only when there is an error to report.
    auto where = [&] { return "animation " + anim + " " + std::string(what); };
    if (!isArray(j)) return fail(where() + " is not a list");
    for (Value jf : asArray(j)) {
      if (!isObject(jf)) return fail(where() + ": a key frame is not an object");
      Frame f;
      if (!fill(jf, f)) return false;
      // frameAt() searches by halving and needs ascending times. Equal times are allowed, and then
      // the later key is the one in effect from that time on.
      if (!frames.empty() && f.time < frames.back().time)
        return fail(where() + ": key frames out of order");
      frames.push_back(std::move(f));
    }
    // The keys are in order, so the last one is the latest. The animation's duration becomes the
    // largest last-key time over its timelines.
    if (!frames.empty()) duration = std::max(duration, frames.back().time);
    return true;
  }

  bool readAnimation(const std::string& name, Value ja) {
    if (!isObject(ja)) return fail("animation " + name + " is not an object");
    Animation anim;
    anim.name = name;
    // An alias for anim.duration that each frameList call raises; it must not be used after `anim`
    // is moved into the list at the end.
    float& dur = anim.duration;

    if (Value bones; find(ja, "bones", bones)) {
      if (!isObject(bones)) return fail("animation " + name + ": bones is not an object");
      for (const auto& [boneName, timelines] : members(bones)) {
        int bone = data.findBone(std::string(boneName));
        if (bone < 0)
          return fail("animation " + name + ": bone not found: " + std::string(boneName));
        if (!isObject(timelines)) return fail("animation " + name + ": bad bone entry");
        for (const auto& [kindName, frames] : members(timelines)) {
          BoneTimeline tl;
          tl.bone = bone;
          // `def` is the value of a left-out x or y, `unit` the factor for written ones. At load
          // scale 0.5 a translate key with x 10 and no y gives 5 and 0; a scale key with x 2 and
          // no y gives 2 and 1, so a missing axis does not collapse the bone.
          float def = 0, unit = 1;
          std::string kind(kindName);
          if (kind == "rotate") {
            tl.kind = BoneTimeline::Rotate;
          } else if (kind == "translate") {
            tl.kind = BoneTimeline::Translate;
            unit = scale;
          } else if (kind == "scale") {
            tl.kind = BoneTimeline::Scale;
            def = 1;
          } else if (kind == "shear") {
            tl.kind = BoneTimeline::Shear;
          } else {
            skipped.insert("bone " + kind + " timelines");
            continue;
          }
          bool rotate = tl.kind == BoneTimeline::Rotate;
          auto fill = [&](Value jf, BoneTimeline::Frame& f) {
            // The k[...] numbers below are positions in this list, so a change in its order has to
            // be made there as well.
            static constexpr std::array<std::string_view, 9> keys = {
                "time", "angle", "value", "x", "y", "curve", "c2", "c3", "c4"};
            auto k = pick(jf, keys);
            f.time = num(k[0], 0);
            if (rotate) {
              // The angle may be stored under either name; "angle" wins when both hold a number.
              f.v1 = num(k[1], num(k[2], 0));
            } else {
              f.v1 = num(k[3], def) * unit;
              f.v2 = num(k[4], def) * unit;
            }
            f.curve = readCurve(k[5], k[6], k[7], k[8]);
            return true;
          };
          if (!frameList(frames, name, kind, tl.frames, dur, fill)) return false;
          // Timelines without keys are dropped, so each stored bone timeline has at least one
          // frame. Slot timelines are handled the same way.
          if (!tl.frames.empty()) anim.bones.push_back(std::move(tl));
        }
      }
    }

    if (Value slots; find(ja, "slots", slots)) {
      if (!isObject(slots)) return fail("animation " + name + ": slots is not an object");
      for (const auto& [slotName, timelines] : members(slots)) {
        int slot = data.findSlot(std::string(slotName));
        if (slot < 0)
          return fail("animation " + name + ": slot not found: " + std::string(slotName));
        if (!isObject(timelines)) return fail("animation " + name + ": bad slot entry");
        for (const auto& [kindName, frames] : members(timelines)) {
          std::string kind(kindName);
          if (kind == "attachment") {
            AttachmentTimeline tl;
            tl.slot = slot;
            auto fill = [&](Value jf, AttachmentTimeline::Frame& f) {
              static constexpr std::array<std::string_view, 2> keys = {"time", "name"};
              auto k = pick(jf, keys);
              f.time = num(k[0], 0);
              // A null or missing name becomes "", which hides the attachment from this key on.
              f.name = str(k[1]);
              return true;
            };
            if (!frameList(frames, name, "attachment", tl.frames, dur, fill)) return false;
            if (!tl.frames.empty()) anim.attachments.push_back(std::move(tl));
          } else if (kind == "color") {
            ColorTimeline tl;
            tl.slot = slot;
            auto fill = [&](Value jf, ColorTimeline::Frame& f) {
              static constexpr std::array<std::string_view, 6> keys = {"time", "color", "curve",
                                                                       "c2",   "c3",    "c4"};
              auto k = pick(jf, keys);
              f.time = num(k[0], 0);
              // A key without a colour counts as opaque white, not as the slot's own colour.
              std::string c = str(k[1], "ffffffff");
              if (!parseColor(c, f.r, f.g, f.b, f.a)) return fail("bad key colour: " + c);
              f.curve = readCurve(k[2], k[3], k[4], k[5]);
              return true;
            };
            if (!frameList(frames, name, "color", tl.frames, dur, fill)) return false;
            if (!tl.frames.empty()) anim.colors.push_back(std::move(tl));
          } else {
            skipped.insert("slot " + kind + " timelines");
          }
        }
      }
    }

    Value order;
    // Both spellings are accepted; the second is looked up only when the first is absent.
    if (find(ja, "drawOrder", order) || find(ja, "draworder", order)) {
      auto fill = [&](Value jf, DrawOrderTimeline::Frame& f) {
        f.time = num(jf, "time", 0);
        return readDrawOrder(jf, f);
      };
      if (!frameList(order, name, "drawOrder", anim.drawOrder.frames, dur, fill)) return false;
    }

    for (const char* part : {"ik", "transform", "paths", "path", "deform", "ffd", "events"})
      if (contains(ja, part)) skipped.insert(std::string("animation ") + part);
    data.animations.push_back(std::move(anim));
    return true;
  }

  // A draw-order key: slots moved by an offset; the others keep their
  // relative order in the free places.
  bool readDrawOrder(Value jf, DrawOrderTimeline::Frame& f) {
    Value offsets;
    // Without offsets the key keeps an empty order, which stands for the set-up order.
    if (!find(jf, "offsets", offsets) || isNull(offsets)) return true;
    if (!isArray(offsets)) return fail("drawOrder offsets is not a list");
    int count = int(data.slots.size());
    // `order` maps draw position to slot, with -1 for a free place; `unchanged` collects the slots
    // that no offset mentions. With four slots and slot 0 moved by +2, order[2] is 0 and unchanged
    // is 1, 2, 3; filling the gaps gives 1, 2, 0, 3.
    std::vector<int> order(size_t(count), -1), unchanged;
    int original = 0;
    for (Value jo : asArray(offsets)) {
      if (!isObject(jo)) return fail("bad drawOrder offset");
      int slot = data.findSlot(str(jo, "slot"));
      if (slot < 0) return fail("drawOrder slot not found: " + str(jo, "slot"));
      // Offsets must come in ascending slot order, as `original` only moves forward. A slot listed
      // twice fails here too, because `original` is already past it.
      if (slot < original) return fail("drawOrder offsets out of order");
      while (original != slot) unchanged.push_back(original++);
      // `original` equals `slot` by now, so the target is the slot's set-up place plus its offset.
      int target = original + int(num(jo, "offset", 0));
      if (target < 0 || target >= count || order[size_t(target)] != -1)
        return fail("drawOrder offset out of range");
      order[size_t(target)] = original++;
    }
    while (original < count) unchanged.push_back(original++);
    // Filled from the back because `unchanged` is taken from its end; together these keep the
    // unmoved slots in their relative order.
    for (int i = count - 1; i >= 0; --i) {
      if (order[size_t(i)] != -1) continue;
      if (unchanged.empty()) return fail("drawOrder offsets do not fit");
      order[size_t(i)] = unchanged.back();
      unchanged.pop_back();
    }
    f.order = std::move(order);
    return true;
  }

  bool read(Value root) {
    if (!isObject(root)) return fail("not a skeleton object");
    // The header is optional, and one that is not an object is ignored.
    if (Value sk; find(root, "skeleton", sk) && isObject(sk)) {
      data.hash = str(sk, "hash");
      data.x = num(sk, "x", 0) * scale;
      data.y = num(sk, "y", 0) * scale;
      data.width = num(sk, "width", 0) * scale;
      data.height = num(sk, "height", 0) * scale;
    }
    if (!contains(root, "bones") && !contains(root, "skeleton"))
      return fail("no \"skeleton\" or \"bones\" section");
    // The order matters: slots look up bones, and skins look up slots. Animations look up both, so
    // they are read last.
    if (!readBones(root) || !readSlots(root) || !readSkins(root)) return false;
    for (const char* part : {"ik", "transform", "path", "events"})
      if (contains(root, part))
        skipped.insert(std::string(part) + (part[0] == 'e' ? "" : " constraints"));
    if (Value anims; find(root, "animations", anims)) {
      if (!isObject(anims)) return fail("\"animations\" is not an object");
      for (const auto& [name, ja] : members(anims))
        if (!readAnimation(std::string(name), ja)) return false;
    }
    return true;
  }
};

}  // namespace

// Computes the four corners in bone space from the attachment's placement and its region. The
// result is stored, so it has to be called again after any of those values change.
void RegionAttachment::updateOffset() {
  // The region may have had whitespace stripped: place the packed part
  // inside the attachment's full box.
  float origW = width, origH = height, packedW = width, packedH = height, offX = 0, offY = 0;
  if (region) {
    // A region without an original size counts as unstripped, and its packed size is used.
    origW = region->originalWidth > 0 ? float(region->originalWidth) : float(region->width);
    origH = region->originalHeight > 0 ? float(region->originalHeight) : float(region->height);
    packedW = float(region->width);
    packedH = float(region->height);
    offX = region->offsetX;
    offY = region->offsetY;
  }
  // Bone units per image pixel, including the attachment's scale; an original size of 0 gives 0
  // instead of a division by zero. Take width 100, an original width of 200, a packed width of 120
  // and offsetX 40 at scaleX 1: rsx is 0.5 and the quad runs from -50 + 20 = -30 to -30 + 60 = 30.
  float rsx = origW > 0 ? width / origW * scaleX : 0;
  float rsy = origH > 0 ? height / origH * scaleY : 0;
  float lx = -width / 2 * scaleX + offX * rsx;
  float ly = -height / 2 * scaleY + offY * rsy;
  float lx2 = lx + packedW * rsx;
  float ly2 = ly + packedH * rsy;
  float rad = degToRad(rotation), cs = std::cos(rad), sn = std::sin(rad);
  float corners[4][2] = {{lx, ly}, {lx2, ly}, {lx, ly2}, {lx2, ly2}};
  for (int i = 0; i < 4; ++i) {
    float px = corners[i][0], py = corners[i][1];
    // Scaling is already in the corners, so each is turned around the attachment's centre first
    // and moved to x, y afterwards. At 90 degrees the corner (10, 0) lands at (x, y + 10).
    offset[i * 2] = px * cs - py * sn + x;
    offset[i * 2 + 1] = px * sn + py * cs + y;
  }
}

// The result points into the map and stays valid as long as the entry is not removed.
const RegionAttachment* Skin::find(int slot, const std::string& n) const {
  auto it = attachments.find({slot, n});
  return it == attachments.end() ? nullptr : &it->second;
}

float Curve::apply(float t) const {
  if (type == Linear) return t;
  // A fraction of 0 holds the earlier key's value until the next key is reached.
  if (type == Stepped) return 0;
  // Cubic bezier from (0,0) to (1,1): find s with x(s) = t, return y(s).
  float x1 = std::clamp(cx1, 0.0f, 1.0f), x2 = std::clamp(cx2, 0.0f, 1.0f);
  // One coordinate of the curve at `s`. The end points are 0 and 1, so the first term drops out
  // and the last has no factor.
  auto bez = [](float s, float p1, float p2) {
    float is = 1 - s;
    return 3 * is * is * s * p1 + 3 * is * s * s * p2 + s * s * s;
  };
  // Solves x(s) = t by halving. This works because the clamped x handles keep x(s) from running
  // backwards. The y handles are not clamped, so the result may leave 0..1 for an overshoot.
  // Handles (0.5, 1) and (0.5, 1) at t = 0.5 give s = 0.5 and a result of 0.875.
  float lo = 0, hi = 1, s = t;
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    if (bez(s, x1, x2) < t) {
      lo = s;
    } else {
      hi = s;
    }
  }
  return bez(s, cy1, cy2);
}

// A linear search in which the first of several equal names wins. The result can be used directly
// as a position in `bones`.
int SkeletonData::findBone(const std::string& n) const {
  for (auto& b : bones)
    if (b.name == n) return b.index;
  return -1;
}

int SkeletonData::findSlot(const std::string& n) const {
  for (auto& s : slots)
    if (s.name == n) return s.index;
  return -1;
}

// Points into the `animations` list, so the result is valid only while that list is unchanged and
// the data is alive.
const Animation* SkeletonData::findAnimation(const std::string& n) const {
  for (auto& a : animations)
    if (a.name == n) return &a;
  return nullptr;
}

const Skin* SkeletonData::findSkin(const std::string& n) const {
  for (auto& s : skins)
    if (s.name == n) return &s;
  return nullptr;
}

const Skin* SkeletonData::defaultSkin() const {
  if (auto s = findSkin("default")) return s;
  // Without a skin named "default" the first one stands in; null only when there are no skins at
  // all.
  return skins.empty() ? nullptr : &skins.front();
}

std::shared_ptr<SkeletonData> parseSkeletonJson(const std::string& text,
                                                const std::shared_ptr<Atlas>& atlas, float scale,
                                                const std::string& name, std::string* error) {
  // A byte-order mark in front of the text is not part of the document.
  std::string_view doc(text);
  if (doc.substr(0, 3) == "\xEF\xBB\xBF") doc.remove_prefix(3);
  // Owns the parsed document: `root` and the string views taken from it point into its memory. It
  // must live until reading is done, and whatever goes into the data is copied out as std::string.
  dom::parser parser;
  Value root;
  if (parser.parse(doc.data(), doc.size()).get(root) != simdjson::SUCCESS) {
    if (error) *error = "not valid JSON";
    return nullptr;
  }
  auto data = std::make_shared<SkeletonData>();
  data->name = name;
  data->atlas = atlas;
  Reader reader{*data, scale, {}, {}, {}};
  // On failure the half-filled data is dropped with its last pointer, so callers get a complete
  // skeleton or null.
  if (!reader.read(root)) {
    if (error) *error = reader.error;
    return nullptr;
  }
  // The sets list each item once and in sorted order, however often it occurred, for example "mesh
  // attachments, two-colour tint; regions not in the atlas: arm".
  if (!reader.skipped.empty() || !reader.missingRegions.empty()) {
    std::string parts;
    for (auto& s : reader.skipped) parts += (parts.empty() ? "" : ", ") + s;
    if (!reader.missingRegions.empty()) {
      parts += std::string(parts.empty() ? "" : "; ") + "regions not in the atlas:";
      for (auto& r : reader.missingRegions) parts += " " + r;
    }
    log("Skeleton %s: skipped %s", name.c_str(), parts.c_str());
  }
  return data;
}

std::shared_ptr<SkeletonData> loadSkeletonData(const std::string& jsonFile,
                                               const std::shared_ptr<Atlas>& atlas, float scale,
                                               std::string* error) {
  std::string text, why;
  std::shared_ptr<SkeletonData> data;
  if (!readAssetFile(jsonFile, text)) {
    why = "Error reading skeleton file: " + jsonFile + " (cannot read the file)";
  } else {
    data = parseSkeletonJson(text, atlas, scale, jsonFile, &why);
    // Wraps the parser's reason with the file name; the old text of `why` is read before the new
    // one is assigned.
    if (!data) why = "Error reading skeleton file: " + jsonFile + " (" + why + ")";
  }
  if (!data) {
    // The error goes to the caller or to the log, not both: passing an error string keeps the log
    // quiet.
    if (error) {
      *error = why;
    } else {
      logLine(why);
    }
  }
  return data;
}

// Its lists are empty and its atlas is null, so name lookups give -1 or null and defaultSkin()
// gives null.
std::shared_ptr<SkeletonData> createEmptySkeletonData() { return std::make_shared<SkeletonData>(); }

}  // namespace eng
