// Skeleton files, posing, animation tracks, slots and the node's box.
#include "engine/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/trace.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/skeleton/skeleton_data.h"
#include "skeleton_fixture.h"

namespace eng {
namespace {

// Builds a small doll from text and images in a scratch directory, moves its node by hand and
// checks bones, slots, drawn quads, log lines and trace events. The fixture loads in order of
// need: the atlas, the skeleton data that looks up its regions, then a node on that data, still in
// its set-up pose. A typical test sets an animation on a track, advances by a time step and reads
// the bones; steps add up until the track is set again. Tests outside the fixture parse texts of
// their own to cover repeated keys, broken input and parts that are skipped.
const char* kAtlas = R"(
doll.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 20, 10
  orig: 20, 10
  offset: 0, 0
  index: -1
eye_open
  xy: 20, 0
  size: 4, 4
eye_closed
  rotate: true
  xy: 24, 0
  size: 4, 2
hat
  xy: 30, 0
  size: 8, 8
)";

// Skins as an object (the earlier 3.x layout). kSkinsArray below holds the
// same skin in the later layout.
const char* kSkeleton = R"({
 "skeleton": {"hash": "h", "width": 20, "height": 13},
 "bones": [
   {"name": "root"},
   {"name": "body", "parent": "root", "x": 10, "y": 20},
   {"name": "head", "parent": "body", "y": 5}
 ],
 "slots": [
   {"name": "body", "bone": "body", "attachment": "body"},
   {"name": "eye", "bone": "head", "attachment": "eye_open"},
   {"name": "hat", "bone": "head"}
 ],
 "skins": {"default": {
   "body": {"body": {"width": 20, "height": 10}},
   "eye": {"eye_open": {"x": 1, "y": 1, "width": 4, "height": 4},
           "eye_closed": {"width": 4, "height": 2}},
   "hat": {"hat": {"y": 10, "width": 8, "height": 8}}
 }},
 "animations": {
   "spin": {"bones": {"head": {"rotate": [{"time": 0, "angle": 170}, {"time": 1, "angle": -170}]}}},
   "step": {"bones": {"body": {"translate": [
       {"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1, "x": 10, "y": 0}]}}},
   "ease": {"bones": {"body": {"translate": [
       {"time": 0, "x": 0, "curve": [0.6, 0, 0.9, 0.4]}, {"time": 1, "x": 100}]}}},
   "ease38": {"bones": {"body": {"translate": [
       {"curve": 0.6, "c3": 0.9, "c4": 0.4}, {"time": 1, "x": 100}]}}},
   "grow": {"bones": {"body": {
       "scale": [{"time": 0}, {"time": 2, "x": 3, "y": 2}],
       "shear": [{"time": 0}, {"time": 2, "x": 20}]}}},
   "blink": {"slots": {"eye": {
       "attachment": [{"time": 0.5, "name": "eye_closed"}],
       "color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "ff000000"}]}}},
   "order": {"drawOrder": [{"time": 0, "offsets": [{"slot": "body", "offset": 2}]}, {"time": 1}]}
 }
})";

// A test compares this skin with the one in kSkeleton entry by entry, so slot order, names and
// numbers have to stay the same in both. Animations are left out because that comparison does not
// need them.
const char* kSkinsArray = R"({
 "skeleton": {"hash": "g"},
 "bones": [{"name": "root"}, {"name": "body", "parent": "root", "x": 10, "y": 20},
           {"name": "head", "parent": "body", "y": 5}],
 "slots": [{"name": "body", "bone": "body", "attachment": "body"},
           {"name": "eye", "bone": "head", "attachment": "eye_open"},
           {"name": "hat", "bone": "head"}],
 "skins": [{"name": "default", "attachments": {
   "body": {"body": {"width": 20, "height": 10}},
   "eye": {"eye_open": {"x": 1, "y": 1, "width": 4, "height": 4},
           "eye_closed": {"width": 4, "height": 2}},
   "hat": {"hat": {"y": 10, "width": 8, "height": 8}}}}]
})";

class SkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files must be in place before the loads below. Loading uses names relative to the
    // scratch directory.
    assets.write("chars/doll.atlas", kAtlas);
    assets.write("chars/doll.json", kSkeleton);
    assets.writeImage("chars/doll.png", 64, 64);
    assets.writeImage("badge.png", 6, 4);
    assets.writeImage("pupil.png", 2, 2);
    atlas = loadAtlas("chars/doll.atlas");
    // A fatal failure in SetUp keeps the test body from running, so tests can use atlas and data
    // without checking them.
    ASSERT_TRUE(atlas);
    data = loadSkeletonData("chars/doll.json", atlas, 1);
    ASSERT_TRUE(data);
    node = SkeletonAnimation::createWithData(data, "chars/doll.json");
  }
  // The name must be a bone of the doll, because the pointer is dereferenced whether or not the
  // check holds.
  Bone& bone(const char* name) {
    Bone* b = node->findBone(name);
    EXPECT_TRUE(b) << name;
    return *b;
  }
  // Node-space positions of a drawn frame.
  DrawList drawn() {
    // A new list for each call, so quad counts do not add up from one call to the next.
    DrawList list;
    node->draw(list, Affine(), 255, Color3B{});
    return list;
  }
  // Declared first so that it is destroyed last: node, data and atlas are released before the
  // directory is removed.
  skeltest::ScratchAssets assets;
  std::shared_ptr<Atlas> atlas;
  std::shared_ptr<SkeletonData> data;
  std::shared_ptr<SkeletonAnimation> node;
};

// Independent reference for a bezier ease: sample the curve densely.
float bezierRef(float cx1, float cy1, float cx2, float cy2, float x) {
  // Distances along x stay below 2 for inputs from 0 to 1, so the first sample always replaces
  // this start value.
  float best = 0, bestDx = 2;
  // Finds the curve parameter by search: of 200001 evenly spaced values it keeps the one whose x
  // comes closest and returns the y there. The curve runs from (0, 0) to (1, 1), so the first end
  // point adds nothing and the last one adds plain s cubed.
  for (int i = 0; i <= 200000; ++i) {
    float s = float(i) / 200000, is = 1 - s;
    float bx = 3 * is * is * s * cx1 + 3 * is * s * s * cx2 + s * s * s;
    if (std::fabs(bx - x) < bestDx) {
      bestDx = std::fabs(bx - x);
      best = 3 * is * is * s * cy1 + 3 * is * s * s * cy2 + s * s * s;
    }
  }
  return best;
}

// fmod keeps the sign, so -170 stays -170 and becomes 190 here. Tests can then compare angles
// without caring which of the two the bone holds.
float norm360(float d) {
  d = std::fmod(d, 360.0f);
  return d < 0 ? d + 360 : d;
}

TEST_F(SkeletonTest, ReadsBonesSlotsSkinsAndDurations) {
  EXPECT_EQ(data->hash, "h");
  ASSERT_EQ(data->bones.size(), 3u);
  // Parents are stored as indices into the bone list: 1 is "body".
  EXPECT_EQ(data->bones[2].parent, 1);
  ASSERT_EQ(data->slots.size(), 3u);
  EXPECT_EQ(data->slots[1].attachment, "eye_open");
  const Skin* skin = data->defaultSkin();
  ASSERT_TRUE(skin);
  // Skins are searched by slot index, and 1 is the eye.
  const RegionAttachment* closed = skin->find(1, "eye_closed");
  ASSERT_TRUE(closed && closed->region);
  EXPECT_TRUE(closed->region->rotate);
  EXPECT_FLOAT_EQ(node->animationDuration("grow"), 2);
  // The first key of ease38 names no time and counts as 0; the last key, at 1, gives the length.
  EXPECT_FLOAT_EQ(node->animationDuration("ease38"), 1);
  EXPECT_FLOAT_EQ(node->animationDuration("nothing"), 0);
  EXPECT_EQ(node->animations().size(), 7u);
}

TEST_F(SkeletonTest, SkinsAsArrayReadLikeSkinsAsObject) {
  auto arr = parseSkeletonJson(kSkinsArray, atlas, 1, "array.json");
  ASSERT_TRUE(arr);
  const Skin* a = data->defaultSkin();
  const Skin* b = arr->defaultSkin();
  ASSERT_TRUE(a && b);
  // Equal sizes, together with finding each key of one skin in the other, show that neither has an
  // entry the other lacks.
  ASSERT_EQ(a->attachments.size(), b->attachments.size());
  for (auto& [key, att] : a->attachments) {
    const RegionAttachment* other = b->find(key.first, key.second);
    ASSERT_TRUE(other) << key.second;
    // Compares addresses: both skins were built on the same atlas, so they have to share its
    // region objects.
    EXPECT_EQ(other->region, att.region);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(other->offset[i], att.offset[i]);
  }
}

// Every object of a file reads as a map: a repeated key counts with its last
// value and animations list in name order, whatever order the file has.
TEST(SkeletonFiles, ObjectsReadAsMapsWithTheLastOfARepeatedKey) {
  const std::string json = R"({
    "skeleton": {"hash": "first", "width": 5, "hash": "last"},
    "bones": [{"name": "root", "x": 1, "x": 7}],
    "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
    "animations": {
      "zoom": {"bones": {"root": {"rotate": [{"time": 1}]}}},
      "idle": {"bones": {"root": {"rotate": [{"time": 4}]}}},
      "blink": {"bones": {"root": {"rotate": [{"time": 5}]}}},
      "idle": {"bones": {"root": {"rotate": [{"time": 2}], "translate": [{"time": 3, "x": 1}]}}}
    }})";
  // The second round puts a UTF-8 byte order mark in front, which must not change the result.
  for (const std::string& text : {json, "\xEF\xBB\xBF" + json}) {
    SCOPED_TRACE(text.size());
    auto d = parseSkeletonJson(text, nullptr, 1, "map.json");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->hash, "last");
    // The width stands between the two hash keys and must survive the repeat.
    EXPECT_FLOAT_EQ(d->width, 5);
    EXPECT_FLOAT_EQ(d->bones[0].x, 7);
    std::vector<std::string> names;
    for (auto& a : d->animations) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"blink", "idle", "zoom"}));
    const Animation* idle = d->findAnimation("idle");
    ASSERT_TRUE(idle);
    // The second "idle" replaces the first as a whole. Its translate key at 3 sets the length; a
    // rotate key left over from the first would make it 4.
    EXPECT_FLOAT_EQ(idle->duration, 3);
    ASSERT_EQ(idle->bones.size(), 2u);
    // Timelines of a bone in key order too: rotate before translate.
    EXPECT_EQ(idle->bones[0].kind, BoneTimeline::Rotate);
    EXPECT_EQ(idle->bones[1].kind, BoneTimeline::Translate);
  }
}

TEST_F(SkeletonTest, ScaleAppliesToPositionsAndSizes) {
  // The scale is applied while loading, so the numbers in the data itself double: x from 10 to 20
  // and the width from 20 to 40.
  auto big = loadSkeletonData("chars/doll.json", atlas, 2);
  ASSERT_TRUE(big);
  EXPECT_FLOAT_EQ(big->bones[1].x, 20);
  EXPECT_FLOAT_EQ(big->defaultSkin()->find(0, "body")->width, 40);
}

TEST_F(SkeletonTest, BoneWorldPositionsFollowParents) {
  // Positions run down the chain from root to arm to hand to finger, and each bone adds one thing
  // to check: a turn, a stretch, a turn back and a plain offset. `free` hangs on arm at the same
  // place as hand.
  const char* json = R"({"bones": [
    {"name": "root", "rotation": 90},
    {"name": "arm", "parent": "root", "x": 10, "scaleX": 2},
    {"name": "hand", "parent": "arm", "x": 5, "rotation": -90},
    {"name": "finger", "parent": "hand", "x": 3},
    {"name": "free", "parent": "arm", "x": 5, "transform": "onlyTranslation"}]})";
  auto d = parseSkeletonJson(json, nullptr, 1, "arm.json");
  ASSERT_TRUE(d);
  auto n = SkeletonAnimation::createWithData(d);
  EXPECT_EQ(n->getContentSize(), Size());  // nothing visible: the origin stays put
  Bone* arm = n->findBone("arm");
  Bone* hand = n->findBone("hand");
  Bone* finger = n->findBone("finger");
  Bone* free = n->findBone("free");
  ASSERT_TRUE(arm && hand && finger && free);
  // root turned a quarter counter-clockwise: +x of root points up.
  EXPECT_NEAR(arm->worldX, 0, 1e-4);
  EXPECT_NEAR(arm->worldY, 10, 1e-4);
  // arm doubles its x axis: 5 along it lands 10 further up.
  EXPECT_NEAR(hand->worldY, 20, 1e-4);
  // hand turns back to world +x; arm's stretch was along arm's own x only.
  EXPECT_NEAR(finger->worldX, 3, 1e-4);
  EXPECT_NEAR(finger->worldY, 20, 1e-4);
  // only-translation bones keep their own axes.
  EXPECT_NEAR(free->a, 1, 1e-4);
  EXPECT_NEAR(free->c, 0, 1e-4);
  // The place still goes through arm: 10 up, then 5 along an axis stretched by two, makes 20.
  EXPECT_NEAR(free->worldY, 20, 1e-4);
}

TEST_F(SkeletonTest, BoundingBoxCoversTheSetupPoseAndOriginSitsAtThePosition) {
  // Set-up pose: body 0..20 x 15..25, eye 9..13 x 24..28 (skeleton space).
  node->setPosition(100, 200);
  Rect box = node->getBoundingBox();
  EXPECT_NEAR(box.minX(), 100, 1e-3);
  // 200 for the node plus 15 for the body's lower edge.
  EXPECT_NEAR(box.minY(), 215, 1e-3);
  EXPECT_NEAR(box.size.width, 20, 1e-3);
  // From 15 up to 28: the eye rises above the body, whose top is at 25. The hat slot shows nothing
  // in the set-up pose, so it adds no height.
  EXPECT_NEAR(box.size.height, 13, 1e-3);
  // The root bone stands at the node's position.
  Bone& root = bone("root");
  Vec2 w = node->convertToWorldSpace(Vec2(root.worldX, root.worldY));
  EXPECT_NEAR(w.x, 100, 1e-3);
  EXPECT_NEAR(w.y, 200, 1e-3);
  Bone& head = bone("head");
  w = node->convertToWorldSpace(Vec2(head.worldX, head.worldY));
  // The head stands at 10, 25 in the skeleton (10, 20 from the body and 5 more up), added to 100,
  // 200.
  EXPECT_NEAR(w.x, 110, 1e-3);
  EXPECT_NEAR(w.y, 225, 1e-3);
  EXPECT_TRUE(box.containsPoint(Vec2(110, 220)));
  // Between the root at 200 and the body's lower edge at 215: the node's own position lies outside
  // its box.
  EXPECT_FALSE(box.containsPoint(Vec2(110, 205)));
}

TEST_F(SkeletonTest, RotationTakesTheShortWayRound) {
  struct Case {
    float time;
    bool loop;
    float rotation;
  };
  // From 170 to -170 the short way is 20 degrees through 180, so a quarter of the time gives 175
  // and half gives 180. At 1.25 a looping track is back at 0.25, hence 175, while one that does
  // not loop holds its last key, -170, which reads as 190.
  const Case cases[] = {{0, false, 170},    {0.25f, false, 175}, {0.5f, false, 180},
                        {1.25f, true, 175}, {1.25f, false, 190}, {5, false, 190}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // Setting the track starts it again from time zero, so the cases do not depend on one another.
    node->setAnimation(0, "spin", c.loop);
    node->advance(c.time);
    EXPECT_NEAR(norm360(bone("head").rotation), c.rotation, 1e-3);
  }
}

TEST_F(SkeletonTest, SteppedAndBezierCurves) {
  node->setAnimation(0, "step", false);
  node->advance(0.75f);
  // A stepped key holds its value until the next one: at 0.75 the x is still the set-up 10 plus 0.
  EXPECT_FLOAT_EQ(bone("body").x, 10);
  node->advance(0.25f);
  // At exactly 1 the last key counts, giving 10 + 10.
  EXPECT_FLOAT_EQ(bone("body").x, 20);

  // The same curve written in two ways: a list of four numbers, or `curve`, `c3` and `c4` with the
  // missing second number read as 0.
  for (const char* name : {"ease", "ease38"}) {
    for (float t : {0.2f, 0.5f, 0.8f}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(t));
      node->setAnimation(0, name, false);
      node->advance(t);
      // Translation is added to the set-up x of 10, and the eased share of 100 comes from the
      // sampled curve.
      float expected = 10 + 100 * bezierRef(0.6f, 0, 0.9f, 0.4f, t);
      EXPECT_NEAR(bone("body").x, expected, 0.05);
      EXPECT_GT(std::fabs(bone("body").x - (10 + 100 * t)), 1);  // not linear
    }
  }
}

TEST_F(SkeletonTest, ScaleMultipliesAndShearAdds) {
  node->setAnimation(0, "grow", false);
  // Halfway through two seconds. The first scale key names no values and counts as 1, so x is
  // halfway from 1 to 3 and y halfway from 1 to 2. Shear starts from 0 and has reached half of 20.
  node->advance(1);
  EXPECT_FLOAT_EQ(bone("body").scaleX, 2);
  EXPECT_FLOAT_EQ(bone("body").scaleY, 1.5f);
  EXPECT_FLOAT_EQ(bone("body").shearX, 10);
}

TEST_F(SkeletonTest, SlotTimelinesSwapAttachmentsAndFadeColour) {
  node->setAnimation(0, "blink", false);
  // Before the attachment key at 0.5, so the set-up attachment still shows.
  node->advance(0.25f);
  Slot* eye = node->findSlot("eye");
  ASSERT_TRUE(eye);
  EXPECT_EQ(eye->attachmentName, "eye_open");
  // The colour fades from ffffffff to ff000000, which keeps red and takes the other channels to
  // zero: a quarter of the way leaves 0.75.
  EXPECT_NEAR(eye->a, 0.75f, 1e-4);
  EXPECT_NEAR(eye->g, 0.75f, 1e-4);
  // The time is now exactly 0.5, and a key takes effect at its own time.
  node->advance(0.25f);
  EXPECT_EQ(eye->attachmentName, "eye_closed");
  // The rotated region's bottom-left corner shows the far corner of its area.
  const AtlasRegion* r = atlas->findRegion("eye_closed");
  DrawList list = drawn();
  ASSERT_EQ(list.quadCount(), 2u);
  // Body and eye use the same atlas texture and share one command, so vertex 4 is the first corner
  // of the second quad, the eye.
  const Vertex& bl = list.commands().back().vertices[4];
  EXPECT_FLOAT_EQ(bl.u, r->u2);
  EXPECT_FLOAT_EQ(bl.v, r->v2);
}

TEST_F(SkeletonTest, DrawOrderKeysMoveSlots) {
  node->setAttachment("hat", "hat");
  node->setAnimation(0, "order", false);
  // The key moves body by 2, from place 0 to place 2, and the slots behind it close up.
  node->advance(0.5f);
  auto& order = node->slotsInDrawOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->name(), "eye");
  EXPECT_EQ(order[1]->name(), "hat");
  EXPECT_EQ(order[2]->name(), "body");
  node->advance(0.5f);
  // `order` is a reference, so it shows the new order without another call. The key at time 1 has
  // no offsets, which brings back the set-up order.
  EXPECT_EQ(order[0]->name(), "body");
}

TEST_F(SkeletonTest, QueuedEntriesStartWhenTheCurrentOneEnds) {
  // Non-looping current: right at its end, plus the delay.
  node->setAnimation(0, "step", false);
  ASSERT_TRUE(node->addAnimation(0, "spin", false));
  ASSERT_TRUE(node->addAnimation(0, "grow", true, 0.5f));
  // Counts the waiting entries; the one that is playing is left out.
  EXPECT_EQ(node->queuedCount(0), 2u);
  node->advance(0.5f);
  EXPECT_EQ(node->getCurrent(0)->animation, "step");
  // The time is now 1.1. step ended at 1.0, and the 0.1 left over goes to spin, so a late frame
  // loses no time.
  node->advance(0.6f);
  EXPECT_EQ(node->getCurrent(0)->animation, "spin");
  EXPECT_NEAR(node->getCurrent(0)->time, 0.1f, 1e-4);
  node->advance(1.3f);  // spin ends at 1.0, grow waits 0.5 more
  EXPECT_EQ(node->getCurrent(0)->animation, "spin");
  // spin reaches 1.6 and grow was due at 1.5, so grow starts 0.1 in.
  node->advance(0.2f);
  EXPECT_EQ(node->getCurrent(0)->animation, "grow");
  EXPECT_NEAR(node->getCurrent(0)->time, 0.1f, 1e-4);
  EXPECT_EQ(node->getNext(0), nullptr);

  // Looping current: at the end of the loop in progress.
  node->setAnimation(0, "spin", true);
  // 0.3 into the second loop, so an entry added now is due at 2.0. At 1.8 spin still plays, and at
  // 2.1 step is 0.1 in.
  node->advance(1.3f);
  node->addAnimation(0, "step", false);
  node->advance(0.5f);
  EXPECT_EQ(node->getCurrent(0)->animation, "spin");
  node->advance(0.3f);
  EXPECT_EQ(node->getCurrent(0)->animation, "step");
  EXPECT_NEAR(node->getCurrent(0)->time, 0.1f, 1e-4);

  // Non-looping current already holding its last frame: the next starts now.
  node->advance(2);
  node->addAnimation(0, "spin", false);
  node->advance(0.1f);
  EXPECT_EQ(node->getCurrent(0)->animation, "spin");
  EXPECT_NEAR(node->getCurrent(0)->time, 0.1f, 1e-4);
}

TEST_F(SkeletonTest, TrackOperations) {
  // Adding to an empty track starts at once; set replaces the queue.
  ASSERT_TRUE(node->addAnimation(2, "spin", false));
  EXPECT_EQ(node->getCurrent(2)->animation, "spin");
  node->addAnimation(2, "step", false);
  // Drops the waiting step along with the spin that was playing.
  node->setAnimation(2, "grow", false);
  EXPECT_EQ(node->getCurrent(2)->animation, "grow");
  EXPECT_EQ(node->queuedCount(2), 0u);

  // A missing name changes nothing.
  EXPECT_EQ(node->setAnimation(2, "missing", true), nullptr);
  EXPECT_EQ(node->addAnimation(2, "missing", true), nullptr);
  EXPECT_EQ(node->getCurrent(2)->animation, "grow");

  // Later tracks layer over earlier ones.
  node->setAnimation(0, "step", false);
  node->setAnimation(1, "spin", false);
  // Track 2 still plays grow here, but that changes scale and shear only, so it does not disturb
  // the two values checked.
  node->advance(1);
  EXPECT_FLOAT_EQ(bone("body").x, 20);
  EXPECT_NEAR(norm360(bone("head").rotation), 190, 1e-3);

  // Time scale speeds every track up.
  node->clearTrack(1);
  node->setTimeScale(2);
  node->setAnimation(0, "spin", false);
  // Doubled by the time scale to 0.25, a quarter of the way from 170 to 190.
  node->advance(0.125f);
  EXPECT_NEAR(norm360(bone("head").rotation), 175, 1e-3);

  // Clearing keeps the last pose.
  node->clearTracks();
  EXPECT_EQ(node->getCurrent(0), nullptr);
  EXPECT_EQ(node->getCurrent(2), nullptr);
  // With no track left there is nothing to apply, so the head keeps its angle until the pose is
  // reset.
  node->advance(1);
  EXPECT_NEAR(norm360(bone("head").rotation), 175, 1e-3);
  node->setToSetupPose();
  EXPECT_FLOAT_EQ(bone("head").rotation, 0);
}

TEST_F(SkeletonTest, TrackChangesAreTraced) {
  std::vector<trace::Json> lines;
  trace::setSink([&](const trace::Json& l) { lines.push_back(l); });
  node->setAnimation(0, "spin", true);
  node->addAnimation(1, "step", false);
  node->setAnimation(0, "missing", true);
  node->clearTracks();
  // The sink refers to the local `lines`, so it has to be removed before the test returns.
  trace::setSink(nullptr);
  // Three lines for four calls: the missing name leaves no trace, and clearing two busy tracks
  // gives a single line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["ev"], "anim");
  EXPECT_EQ(lines[0]["skeleton"], "chars/doll.json");
  EXPECT_EQ(lines[0]["op"], "set");
  EXPECT_EQ(lines[0]["name"], "spin");
  EXPECT_EQ(lines[0]["loop"], true);
  EXPECT_EQ(lines[1]["op"], "add");
  EXPECT_EQ(lines[1]["track"], 1);
  EXPECT_EQ(lines[2]["op"], "clear");
}

TEST_F(SkeletonTest, SlotAlphaAndAttachmentSwaps) {
  EXPECT_EQ(drawn().quadCount(), 2u);
  node->findSlot("eye")->a = 0;
  // A slot with alpha 0 produces no quad at all, rather than an invisible one.
  EXPECT_EQ(drawn().quadCount(), 1u);

  EXPECT_TRUE(node->setAttachment("hat", "hat"));
  EXPECT_EQ(drawn().quadCount(), 2u);
  EXPECT_FALSE(node->setAttachment("hat", "crown"));
  EXPECT_FALSE(node->setAttachment("cape", "hat"));
  EXPECT_EQ(node->findSlot("cape"), nullptr);
  // An empty name takes the attachment away and counts as success, unlike the unknown "crown"
  // above.
  EXPECT_TRUE(node->setAttachment("body", ""));
  // Only the hat is left: the eye still has alpha 0 and the body shows nothing.
  EXPECT_EQ(drawn().quadCount(), 1u);

  // Node opacity and slot colour reach the vertices, premultiplied.
  node->findSlot("hat")->a = 0.5f;
  DrawList list;
  node->draw(list, Affine(), 128, Color3B{255, 0, 255});
  ASSERT_EQ(list.quadCount(), 1u);
  Color4B c = list.commands()[0].vertices[0].color;
  // Alpha is 0.5 of 128, so 64. Red is full in the colour passed in and comes down to 64 by the
  // premultiplying; green is 0 in that colour.
  EXPECT_NEAR(c.a, 64, 1);
  EXPECT_NEAR(c.r, 64, 1);
  EXPECT_EQ(c.g, 0);

  // Takes the hat off again, brings the body back and restores the eye's alpha, hence two quads.
  node->setSlotsToSetupPose();
  EXPECT_EQ(drawn().quadCount(), 2u);
  EXPECT_FLOAT_EQ(node->findSlot("eye")->a, 1);
}

TEST_F(SkeletonTest, SlotImagesFromWholeFiles) {
  Bone& head = bone("head");
  // Centred on the bone.
  ASSERT_TRUE(node->setSlotImage("hat", "badge.png"));
  DrawList list = drawn();
  ASSERT_EQ(list.quadCount(), 3u);
  const auto& hat = list.commands().back().vertices;
  ASSERT_GE(hat.size(), 4u);
  // The hat is last in the draw order, so its quad is the last four vertices even if others share
  // the command.
  const Vertex* q = &hat[hat.size() - 4];
  EXPECT_NEAR(q[0].pos.x, head.worldX - 3, 1e-4);
  EXPECT_NEAR(q[0].pos.y, head.worldY - 2, 1e-4);
  EXPECT_NEAR(q[3].pos.x, head.worldX + 3, 1e-4);
  // The bottom corner has v 1 because image rows run from the top down.
  EXPECT_FLOAT_EQ(q[0].v, 1);

  // Where the current attachment sits (x 1, y 1), shifted by whole pixels.
  ASSERT_TRUE(node->setSlotImageAt("eye", "pupil.png", Vec2(2.2f, -1)));
  ASSERT_TRUE(node->setSlotImageAt("eye", "pupil.png", Vec2(2, -1)));  // does not add up
  Vec2 corners[4];
  DrawList again = drawn();
  bool found = false;
  for (auto& cmd : again.commands())
    if (cmd.texture && cmd.texture->key().find("pupil") != std::string::npos) {
      for (int i = 0; i < 4; ++i) corners[i] = cmd.vertices[size_t(i)].pos;
      found = true;
    }
  ASSERT_TRUE(found);
  // Bone, plus 1 for the place of the attachment, plus the shift of 2, less half of the 2-pixel
  // image.
  EXPECT_NEAR(corners[0].x, head.worldX + 1 + 2 - 1, 1e-4);
  EXPECT_NEAR(corners[0].y, head.worldY + 1 - 1 - 1, 1e-4);

  EXPECT_FALSE(node->setSlotImage("cape", "badge.png"));
  {
    // Keeps the expected complaint about the missing image out of the test output.
    skeltest::LogCapture logs;
    EXPECT_FALSE(node->setSlotImageAt("eye", "nothing.png", Vec2()));
  }
  node->setToSetupPose();
  EXPECT_EQ(node->findSlot("eye")->imageAttachment, nullptr);
}

// An attachment built from a whole image, then set: its size is the image's,
// it sits where the slot's attachment sat, shifted by whole pixels, and each
// new one replaces the last instead of adding to it.
TEST_F(SkeletonTest, ImageAttachmentsBuiltThenSetOnASlot) {
  Bone& head = bone("head");
  // The fractions are there to be rounded: 1.6 gives 2 and -2.2 gives -2. The offset is kept apart
  // from the place, which stays at the 1, 1 of eye_open.
  ImageAttachment att = node->makeImageAttachment("eye", "badge.png", Vec2(1.6f, -2.2f));
  EXPECT_EQ(att.name, "eye");
  ASSERT_NE(att.texture, nullptr);
  EXPECT_EQ(att.width, 6);
  EXPECT_EQ(att.height, 4);
  EXPECT_EQ(att.x, 1);
  EXPECT_EQ(att.y, 1);
  EXPECT_EQ(att.scaleX, 1);
  EXPECT_EQ(att.regionOffset, Vec2(2, -2));
  EXPECT_EQ(att.u2, 1);
  EXPECT_EQ(att.v2, 1);

  // Fills `out` with the four corners of the badge, or returns false if it was not drawn. The
  // badge has a texture of its own and is drawn once, so its quad starts at vertex 0 of that
  // command.
  auto badgeCorners = [&](Vec2 out[4]) {
    DrawList list = drawn();
    for (auto& cmd : list.commands())
      if (cmd.texture && cmd.texture->key().find("badge") != std::string::npos) {
        for (int i = 0; i < 4; ++i) out[i] = cmd.vertices[size_t(i)].pos;
        return true;
      }
    return false;
  };
  // From the second round on the eye already shows a badge, so an offset that was carried over
  // would show: after (2, -2), the offset (-3, 1) must not land at (-1, -1).
  for (Vec2 offset : {Vec2(2, -2), Vec2(-3, 1), Vec2(0, 0)}) {
    ASSERT_TRUE(
        node->setSlotAttachment("eye", node->makeImageAttachment("eye", "badge.png", offset)));
    Vec2 c[4];
    ASSERT_TRUE(badgeCorners(c));
    // Bottom-left corner: bone + attachment place - half the image + offset.
    EXPECT_NEAR(c[0].x, head.worldX + 1 - 3 + offset.x, 1e-4) << offset.x;
    EXPECT_NEAR(c[0].y, head.worldY + 1 - 2 + offset.y, 1e-4) << offset.y;
    // Corners 0 and 3 lie opposite each other, so their distance in x is the full width of the
    // image.
    EXPECT_NEAR(c[3].x - c[0].x, 6, 1e-4);
  }

  EXPECT_FALSE(node->setSlotAttachment("cape", att)) << "no such slot";
  {
    skeltest::LogCapture logs;
    ImageAttachment missing = node->makeImageAttachment("eye", "nothing.png", Vec2());
    EXPECT_EQ(missing.texture, nullptr);
    // An attachment without a texture is refused on a slot that exists, so this failure differs
    // from the one for "cape".
    EXPECT_FALSE(node->setSlotAttachment("eye", missing)) << "no such image";
  }
  node->setToSetupPose();
  EXPECT_EQ(node->findSlot("eye")->imageAttachment, nullptr);
}

TEST_F(SkeletonTest, DataIsSharedAndOutlivesNodes) {
  std::weak_ptr<SkeletonAnimation> gone;
  {
    auto a = SkeletonAnimation::createWithData(data);
    auto b = SkeletonAnimation::createWithData(data);
    EXPECT_EQ(a->getSkeletonData(), b->getSkeletonData());
    a->setAnimation(0, "spin", true);
    a->advance(0.5f);
    // A weak pointer does not keep the node alive, so it can tell afterwards whether something
    // else did.
    gone = a;
  }
  EXPECT_TRUE(gone.expired());
  // a and b have given their references back; a higher count would mean that a node was still
  // holding the data.
  EXPECT_EQ(data.use_count(), 2);  // the fixture and its node
  auto c = SkeletonAnimation::createWithData(data);
  c->setAnimation(0, "spin", false);
  c->advance(0.5f);
  // A new node on the same data plays from the start: halfway through spin is 180, whatever a did
  // before.
  EXPECT_NEAR(norm360(c->findBone("head")->rotation), 180, 1e-3);
  EXPECT_EQ(createEmptySkeletonData()->animations.size(), 0u);
}

TEST_F(SkeletonTest, AdvancesItselfOnceRunning) {
  // The director is shared by the whole process, so the test starts from a clean one and resets it
  // again at the end.
  Director::instance().reset();
  auto scene = Scene::create();
  scene->addChild(node);
  Director::instance().runWithScene(scene);
  node->setAnimation(0, "spin", true);
  // No call to advance here: the node has to move by its own scheduled step. Thirty frames should
  // come to about half a second.
  for (int i = 0; i < 30; ++i) Director::instance().mainLoop();
  EXPECT_TRUE(node->isScheduled("skeleton-advance"));
  ASSERT_TRUE(node->getCurrent(0));
  EXPECT_NEAR(node->getCurrent(0)->time, 0.5f, 0.05f);
  DrawList frame;
  Director::instance().buildFrame(frame);
  EXPECT_EQ(frame.quadCount(), 2u);
  Director::instance().reset();
}

TEST(SkeletonFiles, UnreadableFilesGiveOneLogLineAndAnEmptyNode) {
  skeltest::ScratchAssets assets;
  assets.write("doll.atlas", kAtlas);
  assets.write("broken.json", "{\"bones\": [");
  struct Case {
    const char* json;
    const char* atlas;
  };
  // In the first row neither file exists, as this test writes no doll.json, and still one line is
  // expected. The other two fail on the skeleton after a good atlas.
  const Case cases[] = {{"doll.json", "missing.atlas"},
                        {"missing.json", "doll.atlas"},
                        {"broken.json", "doll.atlas"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json + std::string(" ") + c.atlas);
    skeltest::LogCapture logs;
    auto n = SkeletonAnimation::createWithFiles(c.json, c.atlas);
    ASSERT_TRUE(n);
    EXPECT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(n->getSkeletonData(), nullptr);
    // From here on the node has no data. Lookups must answer null, zero or false, and stepping,
    // resetting and drawing must do nothing.
    EXPECT_EQ(n->setAnimation(0, "Idle", true), nullptr);
    EXPECT_FLOAT_EQ(n->animationDuration("Idle"), 0);
    EXPECT_FALSE(n->setAttachment("eye", "eye_open"));
    n->advance(1);
    n->setToSetupPose();
    DrawList list;
    n->draw(list, Affine(), 255, Color3B{});
    EXPECT_EQ(list.quadCount(), 0u);
    EXPECT_EQ(n->getBoundingBox().size, Size());
  }
  // Given a place for the reason, the loader has to name the file in it.
  std::string why;
  EXPECT_EQ(loadSkeletonData("missing.json", nullptr, 1, &why), nullptr);
  EXPECT_NE(why.find("missing.json"), std::string::npos);
}

TEST(SkeletonFiles, BrokenSkeletonTextGivesNullAndAReason) {
  struct Case {
    const char* name;
    const char* json;
  };
  // Each row stops the reader at a different check: the text itself, the type of a section, a name
  // that refers to nothing, a colour, or the order of keys. In "draw order out of range" there is
  // one slot, so an offset of 4 leads past the end.
  const Case cases[] = {
      {"empty", ""},
      {"truncated", R"({"bones": [{"name": "root"})"},
      {"not an object", "[1, 2]"},
      {"no sections", "{}"},
      {"bones not a list", R"({"bones": {}})"},
      {"bone without name", R"({"bones": [{"x": 1}]})"},
      {"unknown parent", R"({"bones": [{"name": "a", "parent": "b"}]})"},
      {"slot bone missing", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})"},
      {"bad slot colour",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "zz"}]})"},
      {"skins a number", R"({"bones": [{"name": "a"}], "skins": 3})"},
      {"skin slot missing", R"({"bones": [{"name": "a"}], "skins": {"default": {"s": {}}}})"},
      {"animation bone missing",
       R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"b": {"rotate": []}}}}})"},
      {"frames not a list",
       R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": 5}}}}})"},
      {"frames out of order",
       R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate":
           [{"time": 1}, {"time": 0.5}]}}}}})"},
      {"draw order slot missing",
       R"({"bones": [{"name": "a"}], "animations": {"x": {"drawOrder":
           [{"offsets": [{"slot": "q", "offset": 1}]}]}}})"},
      {"draw order out of range",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "animations": {"x": {"drawOrder": [{"offsets": [{"slot": "s", "offset": 4}]}]}}})"},
      {"bad key colour",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "animations": {"x": {"slots": {"s": {"color": [{"color": "12"}]}}}}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each row, so that a reason from the row before cannot hide a missing one.
    std::string why;
    EXPECT_EQ(parseSkeletonJson(c.json, nullptr, 1, "x.json", &why), nullptr);
    EXPECT_FALSE(why.empty());
  }
}

TEST(SkeletonFiles, UnusedPartsAreSkippedWithOneLogLine) {
  // Valid text that also holds ik, events, deform, a mesh and a bounding box. The slot's own
  // attachment is the mesh, so the drawing check below has something to leave out.
  const char* json = R"({
    "bones": [{"name": "root"}],
    "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
    "ik": [{"name": "k"}], "events": {"hit": {}},
    "skins": {"default": {"s": {"m": {"type": "mesh", "uvs": [], "vertices": []},
                                 "b": {"type": "boundingbox"}}}},
    "animations": {"wave": {"bones": {"root": {"rotate": [{"time": 1, "angle": 5}]}},
                            "events": [{"time": 0.5, "name": "hit"}],
                            "deform": {}}}})";
  skeltest::LogCapture logs;
  auto d = parseSkeletonJson(json, nullptr, 1, "mesh.json");
  ASSERT_TRUE(d);
  // One line for the whole file, though several parts were skipped.
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_TRUE(logs.contains("mesh.json"));
  EXPECT_TRUE(logs.contains("mesh"));
  // Skipped attachments leave no entry behind, so the skin exists but is empty.
  EXPECT_TRUE(d->defaultSkin()->attachments.empty());
  // The bone key at 1 gives the length.
  EXPECT_FLOAT_EQ(d->findAnimation("wave")->duration, 1);
  auto n = SkeletonAnimation::createWithData(d);
  n->setAnimation(0, "wave", false);
  // Goes past the end, so the last key is in force when the node is drawn.
  n->advance(2);
  DrawList list;
  n->draw(list, Affine(), 255, Color3B{});
  EXPECT_EQ(list.quadCount(), 0u);
}

}  // namespace
}  // namespace eng
