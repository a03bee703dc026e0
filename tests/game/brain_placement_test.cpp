// Where the head level puts things onto the patient, the drawn patient has
// the part they belong to: for each of the four patients, every lock of hair
// the spray grows back in front of the head has its root on the drawn head
// and not on the face, or hangs from a lock that does (long hair down the
// side), and the dirt, the rashes, the bubbles and the two cuts lie on the
// head, none on the face. The head's outline and where its forehead begins
// are what the head's recipe recorded in the pack (PACK/.points/), and so is
// each lock's root; the skeleton's set-up pose carries the head into the
// level's space. On the screen, the short hair between the locks shows in
// the locks' own colour, and once the spray has grown the locks back the
// scalp between them shows no bare skin.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "brain/headSurgery2_Tables.h"
#include "brain_whole_level.h"
#include "engine/core/texture.h"
#include "engine/drivers/headless/headless_driver.h"
#include "shell/Story.h"

namespace braintest {
namespace {

nlohmann::json PackJson(const std::string& file) {
  std::ifstream in(std::string(MM_TEST_ASSET_DIR) + "/" + file);
  EXPECT_TRUE(in.good()) << file;
  if (!in.good()) return nlohmann::json::object();
  return nlohmann::json::parse(in, nullptr, false);
}

// The drawn head in the level's space: its outline and the height where the
// forehead ends the scalp in the middle.
struct Head {
  Vec2 centre;
  float rx = 0, ry = 0, hairline = 0;
  bool OnHead(Vec2 p, float margin = 0) const {
    float dx = (p.x - centre.x) / (rx + margin), dy = (p.y - centre.y) / (ry + margin);
    return dx * dx + dy * dy <= 1;
  }
  // The face: below the forehead's top, between the outer corners of the eyes.
  bool OnFace(Vec2 p) const { return p.y < hairline && std::fabs(p.x - centre.x) < 0.6f * rx; }
};

Head DrawnHead(const headSurgery2* L, const std::string& skeleton) {
  nlohmann::json doc = PackJson(skeleton + ".json");
  nlohmann::json drawn = PackJson(".points/" + skeleton + ".json.json")["Head"];
  // Set-up pose: no bone turns, so a bone's place is its parent's place plus
  // the parent's scale times its offset.
  struct Place {
    float x, y, sx, sy;
  };
  std::map<std::string, Place> bones;
  for (const auto& b : doc["bones"]) {
    EXPECT_EQ(b.value("rotation", 0.0), 0.0) << b.value("name", "");
    Place own{b.value("x", 0.0f), b.value("y", 0.0f), b.value("scaleX", 1.0f),
              b.value("scaleY", 1.0f)};
    if (b.contains("parent")) {
      const Place& p = bones[b["parent"].get<std::string>()];
      own = {p.x + p.sx * own.x, p.y + p.sy * own.y, p.sx * own.sx, p.sy * own.sy};
    }
    bones[b["name"].get<std::string>()] = own;
  }
  std::string bone;
  for (const auto& s : doc["slots"])
    if (s.value("name", "") == "Head") bone = s.value("bone", "");
  const auto& att = doc["skins"]["default"]["Head"]["Head"];
  float w = att.value("width", 0.0f), h = att.value("height", 0.0f);
  const Place& at = bones[bone];
  // A point of the head's picture (pixels, y down) in the level's space.
  auto level = [&](const char* name) {
    const auto& p = drawn[name];
    float bx = att.value("x", 0.0f) - w / 2 + p[0].get<float>();
    float by = att.value("y", 0.0f) + h / 2 - p[1].get<float>();
    const eng::Node* patient = L->patient;
    return patient->getPosition() + Vec2{(at.x + at.sx * bx) * patient->getScaleX(),
                                         (at.y + at.sy * by) * patient->getScaleY()};
  };
  Head head;
  if (!drawn.contains("crown") || !drawn.contains("hairline")) {
    ADD_FAILURE() << skeleton << ": the head's recipe recorded no outline";
    return head;
  }
  Vec2 left = level("left"), right = level("right"), crown = level("crown");
  head.centre = {(left.x + right.x) / 2, (left.y + right.y) / 2};
  head.rx = (right.x - left.x) / 2;
  head.ry = crown.y - head.centre.y;
  head.hairline = level("hairline").y;
  return head;
}

std::string Where(Vec2 p) {
  std::ostringstream s;
  s << "(" << std::lround(p.x) << ", " << std::lround(p.y) << ")";
  return s.str();
}

class HeadPlacement : public BrainTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeadPlacement, GrownHairStandsOnTheScalpAndTheSoresLieOnTheHeadNotTheFace) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(GetParam()));
  const brain2::PatientArt& art = brain2::ArtOf(L->artIndex);
  std::string skeleton(art.skeleton);
  skeleton = skeleton.substr(0, skeleton.size() - 5);  // without ".json"
  Head head = DrawnHead(L, skeleton);
  ASSERT_GT(head.rx, 0) << skeleton;

  // Each lock in front of the head where it grows back: its box and its root.
  struct Lock {
    int number;
    Rect box;
    Vec2 root;
  };
  std::vector<Lock> locks;
  for (int i = 0; i < art.pieces; ++i) {
    if (i + 1 >= art.lowFrom && i + 1 <= art.lowTo) continue;  // behind the head
    eng::Sprite* piece = L->hairPieces[i];
    ASSERT_NE(piece, nullptr);
    char name[48];
    std::snprintf(name, sizeof name, ".points/small_%d_Hairs_%d.png.json", L->artIndex, i + 1);
    nlohmann::json drawn = PackJson(name);
    ASSERT_TRUE(drawn.contains("root")) << name;
    eng::Size size = piece->getContentSize();
    float sx = piece->getScaleX(), sy = piece->getScaleY();
    Vec2 at = (*art.grownBack)[i];
    Vec2 root = at + Vec2{(drawn["root"][0].get<float>() - size.width / 2) * sx,
                          (size.height / 2 - drawn["root"][1].get<float>()) * sy};
    float w = size.width * std::fabs(sx), h = size.height * std::fabs(sy);
    locks.push_back({i + 1, Rect(at.x - w / 2, at.y - h / 2, w, h), root});
  }
  // Locks rooted on the scalp hold, and so does a lock whose root is in a
  // holding lock's picture.
  std::vector<bool> holds(locks.size(), false);
  for (size_t k = 0; k < locks.size(); ++k)
    holds[k] = head.OnHead(locks[k].root, 4) && !head.OnFace(locks[k].root);
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t k = 0; k < locks.size(); ++k) {
      if (holds[k]) continue;
      for (size_t j = 0; j < locks.size() && !holds[k]; ++j) {
        Rect b = locks[j].box;
        Rect near(b.minX() - 4, b.minY() - 4, b.size.width + 8, b.size.height + 8);
        if (holds[j] && near.containsPoint(locks[k].root)) holds[k] = grew = true;
      }
    }
  }
  std::vector<std::string> faults;
  for (size_t k = 0; k < locks.size(); ++k) {
    if (holds[k]) continue;
    const char* where = head.OnFace(locks[k].root) ? " on the face at " : " in the air at ";
    faults.push_back("hair piece " + std::to_string(locks[k].number) + where +
                     Where(locks[k].root));
  }
  auto onCrown = [&](const char* what, const eng::Node* n) {
    if (!n) return;
    Vec2 p = n->getPosition();
    if (!head.OnHead(p) || head.OnFace(p))
      faults.push_back(std::string(what) + " off the scalp at " + Where(p));
  };
  for (auto* s : L->dirtSpots) onCrown("dirt", s);
  for (auto* s : L->rashes) onCrown("a rash", s);
  for (auto* s : L->bubbles) onCrown("a bubble", s);
  onCrown("the left cut", L->cutMarkLeft);
  onCrown("the right cut", L->cutMarkRight);
  std::ostringstream all;
  for (auto& f : faults) all << "\n  " << f;
  EXPECT_TRUE(faults.empty()) << skeleton << ", head centre " << Where(head.centre) << " radii "
                              << head.rx << " x " << head.ry << ", forehead at " << head.hairline
                              << all.str();
}

INSTANTIATE_TEST_SUITE_P(Patients, HeadPlacement, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Patient" + std::to_string(info.param); });

// ---- the hair as the child sees it ----------------------------------------------------
// On the screen: the short hair left between the locks shows in the colour
// of the locks cut off it (the child's own hair), and once the spray has
// grown the locks back no bare skin shows on the scalp between them.

using Colour = std::array<int, 3>;

int Distance(const Colour& a, const Colour& b) {
  double d = 0;
  for (int k = 0; k < 3; ++k) d += double(a[k] - b[k]) * (a[k] - b[k]);
  return int(std::lround(std::sqrt(d)));
}

std::string Text(const Colour& c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
         ")";
}

// The middle colour, channel by channel, of many screen pixels.
Colour Median(std::vector<Colour> all) {
  Colour m{0, 0, 0};
  if (all.empty()) return m;
  for (int k = 0; k < 3; ++k) {
    std::nth_element(all.begin(), all.begin() + long(all.size() / 2), all.end(),
                     [k](const Colour& a, const Colour& b) { return a[k] < b[k]; });
    m[k] = all[all.size() / 2][k];
  }
  return m;
}

// The alpha of a sprite's picture under a point of the level (0 off it).
int AlphaAt(const headSurgery2* L, const eng::Sprite* s, Vec2 level) {
  const eng::Image& img = s->getTexture()->image();
  Vec2 p = s->convertToNodeSpace(L->convertToWorldSpace(level));
  int col = int(std::floor(p.x)), row = int(std::floor(img.height - p.y));
  if (col < 0 || row < 0 || col >= img.width || row >= img.height) return 0;
  return img.rgba[(size_t(row) * img.width + col) * 4 + 3];
}

class HairLook : public BrainTest, public ::testing::WithParamInterface<int> {
 protected:
  int Alpha(const eng::Sprite* s, Vec2 level) const { return AlphaAt(L, s, level); }
  // Solid at the point and a little around it, away from the smoothed edges.
  bool Solid(const eng::Sprite* s, Vec2 level) const {
    for (Vec2 d : {Vec2(0, 0), Vec2(3, 0), Vec2(-3, 0), Vec2(0, 3), Vec2(0, -3)})
      if (Alpha(s, level + d) != 255) return false;
    return true;
  }
  Colour Shown(const eng::Image& screen, Vec2 level) const {
    Vec2 c = Canvas(level);
    int col = int(c.x), row = int(screen.height - c.y);
    if (col < 0 || row < 0 || col >= screen.width || row >= screen.height) return {-1, -1, -1};
    const uint8_t* px = &screen.rgba[(size_t(row) * screen.width + col) * 4];
    return {px[0], px[1], px[2]};
  }
  std::vector<const eng::Sprite*> Locks() const {
    std::vector<const eng::Sprite*> out;
    const brain2::PatientArt& art = brain2::ArtOf(L->artIndex);
    for (int i = 0; i < art.pieces; ++i)
      if (L->hairPieces[i] && !(i + 1 >= art.lowFrom && i + 1 <= art.lowTo))
        out.push_back(L->hairPieces[i]);
    return out;
  }
};

TEST_P(HairLook, TheShortHairShowsInTheColourOfTheLocksCutOffIt) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(GetParam()));
  WaitUntil(
      [&] {
        const eng::Node* card = L->story;
        return !card || !card->isVisible() || card->getParent() == nullptr ||
               card->getScaleY() < 0.01f;
      },
      12, "the story card to close");
  Wait(0.5);
  ASSERT_TRUE(L->headHair && L->headHair->isVisible());
  eng::Image screen = h->driver().screenshot();
  ASSERT_FALSE(screen.empty());
  std::vector<const eng::Sprite*> locks = Locks();
  std::vector<Colour> lockSeen, shortSeen;
  Rect hair = Box(L->headHair);
  for (float x = hair.minX(); x <= hair.maxX(); x += 4)
    for (float y = hair.minY(); y <= hair.maxY(); y += 4) {
      Vec2 p{x, y};
      bool onLock = false, inLockBox = false;
      for (const eng::Sprite* lock : locks) {
        inLockBox = inLockBox || Box(lock).containsPoint(p);
        onLock = onLock || Solid(lock, p);
      }
      if (onLock)
        lockSeen.push_back(Shown(screen, p));
      else if (!inLockBox && Solid(L->headHair, p) && Alpha(L->band, p) == 0)
        shortSeen.push_back(Shown(screen, p));
    }
  ASSERT_GT(lockSeen.size(), 50u) << "too little of the locks to judge";
  ASSERT_GT(shortSeen.size(), 50u) << "too little of the short hair between the locks to judge";
  Colour lock = Median(lockSeen), between = Median(shortSeen);
  EXPECT_LE(Distance(lock, between), 20) << "art " << L->artIndex << ": the locks show "
                                         << Text(lock) << ", the short hair " << Text(between);
}

TEST_P(HairLook, NoBareSkinShowsOnTheScalpBetweenTheGrownBackLocks) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(GetParam()));
  const brain2::PatientArt& art = brain2::ArtOf(L->artIndex);
  std::string skeleton(art.skeleton);
  skeleton = skeleton.substr(0, skeleton.size() - 5);  // without ".json"
  Head head = DrawnHead(L, skeleton);
  ASSERT_GT(head.rx, 0) << skeleton;
  double sprayedAt = 0;
  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel(*this, &sprayedAt));
  for (const eng::Sprite* lock : Locks()) ASSERT_EQ(lock->getOpacity(), 254);
  eng::Image screen = h->driver().screenshot();
  ASSERT_FALSE(screen.empty());
  // The skin: the middle of the forehead, below the scalp and between the eyes.
  std::vector<Colour> forehead;
  for (float x = head.centre.x - 10; x <= head.centre.x + 10; x += 2)
    for (float y = head.hairline - 60; y <= head.hairline - 20; y += 2)
      forehead.push_back(Shown(screen, {x, y}));
  Colour skin = Median(forehead);
  // The scalp: inside the head's outline and above the forehead, away from
  // both by a little.
  int scalp = 0, bare = 0;
  for (float x = head.centre.x - head.rx; x <= head.centre.x + head.rx; x += 4)
    for (float y = head.hairline + 30; y <= head.centre.y + head.ry; y += 4) {
      Vec2 p{x, y};
      if (!head.OnHead(p, -25)) continue;
      Colour c = Shown(screen, p);
      if (c[0] < 0) continue;
      ++scalp;
      bare += Distance(c, skin) <= 30;
    }
  ASSERT_GT(scalp, 500) << "too little of the scalp on the screen to judge";
  EXPECT_LE(double(bare) / scalp, 0.1) << skeleton << ": " << bare << " of " << scalp
                                       << " scalp pixels show the bare skin " << Text(skin);
}

INSTANTIATE_TEST_SUITE_P(Patients, HairLook, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Patient" + std::to_string(info.param); });

// The plaster scissors free plaster p when they have met its three cut
// points (3p - 2 .. 3p): each of those points lies on that plaster's drawn
// tape, or within a few units of it (the points near the picture's edge).
TEST_F(BrainTest, EachPlastersCutPointsLieOnThatPlaster) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(3));
  std::vector<std::string> faults;
  for (int p = 1; p <= 4; ++p) {
    const eng::Sprite* plaster = L->plasters[p - 1];
    ASSERT_NE(plaster, nullptr);
    for (int k = 3 * p - 2; k <= 3 * p; ++k) {
      const eng::Sprite* point = L->plasterCutPoints[k - 1];
      ASSERT_NE(point, nullptr);
      Vec2 at = point->getPosition();
      // the nearest solid pixel of the plaster, looked for in rings
      float nearest = 1e9f;
      for (float dx = -30; dx <= 30; dx += 1)
        for (float dy = -30; dy <= 30; dy += 1)
          if (AlphaAt(L, plaster, at + Vec2{dx, dy}) == 255)
            nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
      if (nearest > 18)
        faults.push_back(
            "plaster " + std::to_string(p) + "'s cut point " + std::to_string(k) + " at " +
            Where(at) +
            (nearest > 1e8f ? " is off it" : " is " + std::to_string(int(nearest)) + " off it"));
    }
  }
  std::ostringstream all;
  for (auto& f : faults) all << "\n  " << f;
  EXPECT_TRUE(faults.empty()) << all.str();
}
}  // namespace
}  // namespace braintest
