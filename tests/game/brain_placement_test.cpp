// Where the head level puts things onto the patient, the drawn patient has
// the part they belong to: for each of the four patients, every lock of hair
// the spray grows back in front of the head has its root on the drawn head
// and not on the face, or hangs from a lock that does (long hair down the
// side), and the dirt, the rashes, the bubbles and the two cuts lie on the
// head, none on the face. The head's outline and where its forehead begins
// are what the head's recipe recorded in the pack (PACK/.points/), and so is
// each lock's root; the skeleton's set-up pose carries the head into the
// level's space.
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "brain/headSurgery2_Tables.h"
#include "brain_support.h"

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

}  // namespace
}  // namespace braintest
