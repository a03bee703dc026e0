// Everything the zoom view shows: the room and the table, the head in its
// layers (skin, scalp, brain skin, bone layer, brain), the two masks the
// cutting tools erase, the dotted rings, stitches, bubbles, dirt and thorns,
// the pulsing arrows, the tray pages with the tools, the plate and the hint
// card.
#include <cstdio>

#include "brain/headSurgery.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/nodes/render_texture.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

namespace {

// The tray's icons sit this far lower on the tall screens the view is laid
// out for (three times the tall-screen inset).
constexpr float kTall = 132;

// A sprite at the design scale.
eng::Sprite* Make(eng::Node* parent, const std::string& file, eng::Vec2 at, int z) {
  // createSprite sets parent, place and z; the separate x and y factors set next stretch the art
  // with the canvas. Both are 1 on 768 x 1024. Code that later calls setScale with one number
  // replaces both.
  eng::Sprite* s = createSprite(parent, file, at, z);
  s->setScale(DesignScaleX(), DesignScaleY());
  return s;
}

// Hands the same sprite back so that a creation call can be wrapped in it and still be assigned.
// The sprite must not be null.
eng::Sprite* Hide(eng::Sprite* s) {
  s->setVisible(false);
  return s;
}

// A tool's icon on its page or its picture in the hand, from one row of a
// table.
struct Piece {
  // A pointer to member, so that one loop can fill many differently named sprites of the view from
  // a table.
  eng::Sprite* headSurgery::*member;
  const char* image;
  int page;  // -1: on the view itself
  // In the parent's space, and it is the anchor's place, not the centre's. Ignored when `parked`
  // is set, which is why those rows leave it as {}.
  eng::Vec2 at;
  // Fractions of the picture's size. They may lie outside it: 1.2 is a fifth of the width beyond
  // the edge.
  eng::Vec2 anchor;
  int z;
  uint8_t opacity;
  int tag;  // the tray phase it starts in (0: none)
  // Starts at kParked instead of `at`; used for the pictures in the hand until their tool is taken
  // up.
  bool parked;
};

}  // namespace

// ---- tables ------------------------------------------------------------------------

const std::vector<eng::Vec2>& headSurgery::CuttingDotPoints() {
  // Twenty-eight points, one for each CuttingDot picture, so the index must keep matching the file
  // number less one. They run round a closed ring: the last, (356, 749), is 47 units from the
  // first, about the distance between other neighbours. The list is built on the first call and
  // lives on, so the returned reference stays valid.
  static const std::vector<eng::Vec2> points = {
      {403, 751}, {450, 739}, {489, 720}, {524, 689}, {552, 651}, {570, 609}, {580, 562},
      {581, 518}, {574, 472}, {559, 426}, {535, 390}, {501, 356}, {464, 333}, {419, 318},
      {372, 316}, {326, 325}, {286, 347}, {252, 377}, {225, 416}, {205, 457}, {197, 503},
      {198, 548}, {202, 595}, {218, 637}, {242, 676}, {273, 709}, {312, 734}, {356, 749}};
  return points;
}

// The inner ring: again 28 points, starting at the same side and running the same way as
// CuttingDotPoints, but closer to the middle (the first is at y 706 instead of 751).
const std::vector<eng::Vec2>& headSurgery::SmallCuttingDotPoints() {
  static const std::vector<eng::Vec2> points = {
      {397, 706}, {434, 697}, {469, 681}, {497, 656}, {521, 625}, {535, 591}, {542, 551},
      {543, 514}, {537, 477}, {524, 441}, {505, 411}, {479, 381}, {445, 361}, {411, 350},
      {373, 349}, {334, 358}, {301, 375}, {273, 402}, {251, 431}, {234, 464}, {227, 503},
      {227, 539}, {231, 576}, {245, 616}, {264, 646}, {293, 674}, {323, 693}, {358, 703}};
  return points;
}

// Thirteen points in order round the wound, matching the pictures 1_Stiches1 to 1_Stiches13.
// BuildPieces indexes them without a bounds check, so list and loop must change together.
const std::vector<eng::Vec2>& headSurgery::StitchPoints() {
  static const std::vector<eng::Vec2> points = {
      {220, 620}, {268, 693}, {368, 748}, {468, 719}, {537, 666}, {568, 583}, {566, 468},
      {529, 387}, {449, 336}, {363, 330}, {282, 351}, {216, 436}, {196, 534}};
  return points;
}

const std::vector<eng::Vec2>& headSurgery::BubblePoints() {
  static const std::vector<eng::Vec2> points = {{351, 635}, {344, 491}, {503, 592}, {287, 603},
                                                {394, 541}, {418, 393}, {478, 485}};
  return points;
}

// Runs parallel to BubblePoints: each point is roughly 50 units right of the bubble with the same
// index and 175 below it in y. Bubble 0 at (351, 635) gives (397, 458). Moving a bubble means
// moving its point here too.
const std::vector<eng::Vec2>& headSurgery::InjectionPoints() {
  static const std::vector<eng::Vec2> points = {{397, 458}, {392, 315}, {548, 416}, {348, 430},
                                                {447, 371}, {470, 215}, {536, 311}};
  return points;
}

const std::vector<eng::Vec2>& headSurgery::DirtPoints() {
  static const std::vector<eng::Vec2> points = {
      {339, 446}, {468, 554}, {436, 612}, {278, 513}, {322, 644}};
  return points;
}

// The order is shared with the thorn pictures, their covers and their arrows in BuildPieces;
// reordering one list alone would pair a thorn with another one's arrow.
const std::vector<eng::Vec2>& headSurgery::ThornPoints() {
  static const std::vector<eng::Vec2> points = {{299, 468}, {292, 568}, {501, 542},
                                                {362, 526}, {396, 614}, {371, 410},
                                                {473, 434}, {458, 641}, {429, 516}};
  return points;
}

// Four places, as many as there are headScrews. Those sprites are created at kParked, not here.
const std::vector<eng::Vec2>& headSurgery::ScrewPlaces() {
  static const std::vector<eng::Vec2> points = {{381, 672}, {549, 492}, {385, 308}, {216, 491}};
  return points;
}

// ---- the head ----------------------------------------------------------------------------

void headSurgery::BuildArrows() {
  const float m = DesignScaleMean();
  // The arrows are one pool addressed by fixed index, all hidden and waiting at the canvas centre.
  // BuildPieces later places 4 to 12 for the thorns and BuildClosingTools 13 to 19 for the
  // bubbles, so this pool has to exist before either runs.
  for (int n = 0; n < 50; ++n) {
    eng::Sprite* a = Hide(createSprite(this, "ArrowIndication.png", {384, 512}, 23));
    arrows[n] = a;
    // The anchor is a corner, so positions given to an arrow are that corner's, and the pulse
    // shrinks towards it instead of towards the middle.
    a->setAnchorPoint({0, 1});
    a->setScale(m);
    a->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(0.3f, 0.8f * m), eng::ScaleTo::create(0.3f, m)})));
  }
  arrows[2]->setLocalZOrder(25);
  // The scalpels' start arrow, shown on the first dot still to cut.
  arrows[kStartArrow]->setPosition(129, 5780);
  // The y of 5780 lies far outside the 1024-high canvas, so the arrow points at nothing until it
  // is given a dot's place.
  arrows[kStartArrow]->setLocalZOrder(22);
  if (arrows[49]) arrows[49]->setPosition(438, 663);  // where the anaesthesia goes
  if (arrows[48]) arrows[48]->setPosition(355, 621);  // where the disinfectant goes
}

// Stacks the head by z, from the inside out: back of the skull 2, brain 3, bone layer 9, brain
// skins 11, scalp 13. The peeled pictures share the z of the scalp and start hidden. What
// BuildPieces puts at z 3 is therefore covered until the layers above are taken away.
void headSurgery::BuildHead() {
  headBackground = Make(this, "1_head_iPad.png", {384, 512}, 0);
  headBackground->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.3f), SoundAction::create("USE THE INJECTOION .mp3", 1.38f)}));
  BuildArrows();
  bed = Make(this, "1_head_Bed.png", {406, 588}, 0);
  const char* character = ArtImage("1_head_Character.png", "1_head_Character2.png");
  headCharacter = Make(this, character, {394, 595}, 1);
  // The same picture at the same place, but at z 21, in front of the head's layers. The file name
  // is chosen once above so that the two cannot differ.
  headCharacterCopy = Make(this, character, {394, 595}, 21);
  BuildMasks();
  brain = Make(this, "1_Hade_2_Brain.png", {385, 532}, 3);
  skullBack = Make(this, "1_Hade_1_Back.png", {385, 528}, 2);
  layerSkin = createSprite(this, "1_Hade_LayerSkin.png", {385, 528}, 9);
  // A fixed scale, without the design factors that Make applies to the neighbouring layers.
  layerSkin->setScale(1.1f);
  brainSkin = Make(this, "1_Brain_Skin.png", {385, 528}, 11);
  brainSkin2 = Make(this, "1_Brain_Skin_2.png", {385, 528}, 11);
  brainPeel = Hide(Make(this, "1_Brain_Pillwithout-plucker.png", {451, 532}, 13));
  SetTagPhase(brainPeel, PeelPhase::kOnHead);
  scalpSkin = Make(this, ArtImage("1_Head_Skin.png", "1_Head_Skin2.png"), {385, 528}, 13);
  scalpPeel = Hide(Make(
      this, ArtImage("1_Head_Skin_Pillwithout-plucker.png", "1_Head_Skin_Pill2without-plucker.png"),
      {451, 532}, 13));
  SetTagPhase(scalpPeel, PeelPhase::kOnHead);
}

// Two transparent pictures over the head, as big as the canvas: the art a
// cutting tool works on is drawn into one and erased along the tool's way.
void headSurgery::BuildMasks() {
  // Iterates over the addresses of the two members so that each can be assigned in the loop. The
  // members keep plain pointers; once the local handle is gone, the texture lives through its
  // place among the view's children.
  for (eng::RenderTexture** mask : {&cutMask, &layerMask}) {
    auto rt = eng::RenderTexture::create(768, 1024);
    *mask = rt.get();
    addChild(rt, 21);
    // The centre of the 768 x 1024 canvas, so a texture of that size covers it exactly.
    rt->setPosition(384, 512);
    // Art drawn into a transparent texture ends up with its colours already multiplied by alpha.
    // Ordinary blending would multiply them a second time and darken the soft edges.
    if (eng::Sprite* s = rt->getSprite()) s->setBlendFunc(eng::BlendFunc::alphaPremultiplied());
    // Drawn in the view's own space, however the main view moves and
    // scales the view.
    rt->setDrawSpace(this);
    rt->clear(0, 0, 0, 0);
  }
}

// Swaps a sprite for its image in the mask, which can then be erased bit by bit. Null art leaves
// the mask as it was. Otherwise the old content is wiped first, the art is made visible so that it
// is drawn, and it is parked after the drawing, when its place no longer matters.
void headSurgery::DrawIntoMask(eng::RenderTexture* mask, eng::Sprite* art) {
  if (!art) return;
  mask->clear(0, 0, 0, 0);
  art->setVisible(true);
  mask->drawNode(art);
  Park(art);
}

void headSurgery::ClearMask(eng::RenderTexture* mask) { mask->clear(0, 0, 0, 0); }

// ---- what lies in and on the head ---------------------------------------------------------

void headSurgery::BuildPieces() {
  // Reused for each numbered file name; the longest built here has 22 characters. Make takes a
  // std::string, so overwriting the buffer afterwards does no harm.
  char file[48];
  for (int i = 0; i < 2; ++i) {
    std::snprintf(file, sizeof file, "1_Cutting_Lines%d.png", i + 1);
    cuttingLines[i] = Make(this, file, {385, 528}, 20);
  }
  // The second line starts parked and lies at z 10, beneath the scalp's 13, while the first stays
  // at 20.
  cuttingLines[1]->setLocalZOrder(10);
  Park(cuttingLines[1]);
  for (int i = 0; i < 20; ++i) {
    std::snprintf(file, sizeof file, "1_Metal_Stiches_%d.png", i + 1);
    metalStitches[i] = Make(this, file, {385, 528}, 10);
    // Already in its final place and merely transparent, so showing it is a matter of opacity, not
    // of position or visibility. The stitches and both rings of dots work the same way.
    metalStitches[i]->setOpacity(0);
  }
  for (int i = 0; i < 13; ++i) {
    std::snprintf(file, sizeof file, "1_Stiches%d.png", i + 1);
    stitches[i] = Make(this, file, StitchPoints()[i], 15);
    stitches[i]->setOpacity(0);
  }
  bandageOnHead = Hide(Make(this, "1_head_Plaster.png", {393, 537}, 15));
  const float m = DesignScaleMean();
  for (int i = 0; i < 7; ++i) {
    bubbles[i] = Make(this, i < 3 ? "1_Bubble_1_1.png" : "1_Bubble_2_1.png", BubblePoints()[i], 3);
    SetTagPhase(bubbles[i], BubblePhase::kWhole);
    // Replaces the scale set by Make rather than multiplying it; the last two bubbles reuse the
    // second picture at other sizes.
    if (i == 5) bubbles[i]->setScale(0.7f * m);
    if (i == 6) {
      bubbles[i]->setScale(0.9f * m);
      bubbles[i]->setRotation(30);
    }
  }
  for (int i = 0; i < 5; ++i) {
    std::snprintf(file, sizeof file, "1_hade_Dirt_%d.png", i + 1);
    dirtBits[i] = Make(this, file, DirtPoints()[i], 3);
    SetTagPhase(dirtBits[i], DirtPhase::kOnHead);
  }
  // In thorn order, each offset by some 60 to 85 units towards smaller x and larger y. Thorn 0 at
  // (299, 468) has its arrow at (227, 540).
  static const eng::Vec2 kThornArrows[9] = {{227, 540}, {215, 631}, {423, 618},
                                            {302, 601}, {314, 696}, {285, 469},
                                            {405, 494}, {386, 701}, {358, 579}};
  for (int i = 0; i < 9; ++i) {
    std::snprintf(file, sizeof file, "1_Thrones_%d.png", i + 1);
    thorns[i] = Make(this, file, ThornPoints()[i], 3);
    SetTagPhase(thorns[i], ThornPhase::kInHead);
    // Slots 4 to 12; the bubbles' arrows follow directly from 13.
    arrows[4 + i]->setPosition(kThornArrows[i]);
  }
  // Again in thorn order, each within about 15 units of its thorn. The covers have the thorns' z
  // of 3 and are created after them.
  static const eng::Vec2 kCovers[9] = {{301, 455}, {300, 558}, {510, 538}, {358, 529}, {394, 599},
                                       {379, 408}, {467, 427}, {450, 633}, {425, 504}};
  for (int i = 0; i < 9; ++i) {
    std::snprintf(file, sizeof file, "1_ThronesCouver_%d.png", i + 1);
    thornCovers[i] = Make(this, file, kCovers[i], 3);
  }
  for (int i = 0; i < 28; ++i) {
    std::snprintf(file, sizeof file, "CuttingDot_%d.png", i + 1);
    cuttingDots[i] = Make(this, file, CuttingDotPoints()[i], 22);
    SetTagPhase(cuttingDots[i], DotPhase::kUnmarked);
    cuttingDots[i]->setOpacity(0);
  }
  for (int i = 0; i < 28; ++i) {
    std::snprintf(file, sizeof file, "smallCuttingDot_%d.png", i + 1);
    smallCuttingDots[i] = Make(this, file, SmallCuttingDotPoints()[i], 25);
    SetTagPhase(smallCuttingDots[i], DotPhase::kUnmarked);
    smallCuttingDots[i]->setOpacity(0);
  }
  operatingTable = Make(this, "1_head_Table.png", {384, 152 - kTall}, 20);
}

// ---- the tray pages and the tools ----------------------------------------------------------

void headSurgery::BuildTrayPages() {
  // The pages must exist before the tools are built, since the icons become their children. They
  // wait 800 units below their resting place, and an icon's coordinates are relative to its page,
  // so moving the page brings its tools along.
  for (int n = 0; n < 11; ++n) {
    auto page = eng::Layer::create();
    trayPages[n] = page.get();
    addChild(page, 23);
    page->setPosition(0, -800);
  }
  trayPages[0]->runAction(eng::EaseBackInOut::create(eng::MoveTo::create(1.0f, {0, 0})));
}

namespace {

// Shares its name with the member function, which hides it inside the class; the callers therefore
// write ::BuildPieces. For each row it creates the sprite, stores it in the named member and
// applies anchor and opacity. A row whose page is missing is skipped and its member left
// unchanged.
void BuildPieces(headSurgery* view, const Piece* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Piece& r = rows[i];
    eng::Node* parent = r.page < 0 ? static_cast<eng::Node*>(view)
                                   : static_cast<eng::Node*>(view->trayPages[r.page]);
    if (!parent) continue;
    eng::Sprite* s = Make(parent, r.image, r.parked ? kParked : r.at, r.z);
    view->*r.member = s;
    s->setAnchorPoint(r.anchor);
    s->setOpacity(r.opacity);
    // Zero stands for no tag, so a phase with the value 0 cannot be set through a table row.
    if (r.tag) s->setTag(r.tag);
  }
}

}  // namespace

// Fills pages 0 to 3. Most tools come as a pair: an icon on the page and a parked picture on the
// view for the hand. On each page the first tool's icon starts at full opacity and later ones at
// 150. Needs BuildTrayPages to have run.
void headSurgery::BuildOpeningTools() {
  const eng::Vec2 c{0.5f, 0.5f};
  using H = headSurgery;
  static const Piece kRows[] = {
      // the anaesthesia, the disinfectant and the swab (page 0)
      {&H::syringeIcon, "1_Syringe_panal.png", 0, {140, 96 - kTall}, c, 23, 255, 0, false},
      {&H::syringe, "1_injection_Move5.png", -1, {}, {0.8f, 0.3f}, 23, 255, 0, true},
      {&H::bottleIcon, "liquidBottlePanal.png", 0, {368, 98 - kTall}, c, 23, 150, 0, false},
      {&H::bottle, "liquidBottle.png", -1, {}, {0.5f, 1}, 23, 255, 0, true},
      {&H::liquid, "liquid1.png", -1, {385, 543}, c, 22, 0, 0, false},
      {&H::swabIcon, "cottonPluckerPanal.png", 0, {624, 100 - kTall}, c, 23, 150, 0, false},
      {&H::swabLower, "pluckerUse.png", -1, {}, {0.5f, 0}, 22, 255, 0, true},
      {&H::swabUpper, "pluckerUseUp.png", -1, {}, {0.5f, 0}, 22, 255, 0, true},
      {&H::cottonBall, "cottonBall.png", -1, {}, c, 22, 255, 0, true},
      // the marker, the scalpel and the grabber on the scalp (page 1)
      {&H::pencilIcon, "1_Pencil_panal.png", 1, {234, 54 - kTall}, {0.8f, 0.4f}, 23, 255, 0, false},
      {&H::pencilCap, "1_Pencil_cap.png", 1, {234, 54 - kTall}, {0.8f, 0.4f}, 23, 255, 0, false},
      {&H::pencil, "1_Pencil_panal.png", -1, {}, {0.8f, 0.4f}, 24, 255, 0, true},
      {&H::scalpelIcon, "1_head_Cutter.png", 1, {434, 28 - kTall}, {0.9f, 0.1f}, 23, 150, 0, false},
      {&H::scalpel, "1_head_CutterMove.png", -1, {}, {0.9f, 0.1f}, 25, 255, 0, true},
      {&H::grabberIcon,
       "1_Grabber_Scissors_1Panal.png",
       1,
       {786, 70 - kTall},
       {1.2f, 0.5f},
       23,
       150,
       0,
       false},
      {&H::grabber, "1_Grabber_Scissors_1.png", -1, {}, {1.2f, 0.5f}, 25, 255, 0, true},
      // the scalpel and the grabber on the brain skin (page 2)
      {&H::scalpelIcon2,
       "1_head_Cutter.png",
       2,
       {298, 12 - kTall},
       {0.9f, 0.1f},
       23,
       255,
       0,
       false},
      {&H::scalpel2, "1_head_CutterMove.png", -1, {}, {0.9f, 0.1f}, 25, 255, 0, true},
      {&H::grabberIcon2,
       "1_Grabber_Scissors_1Panal.png",
       2,
       {692, 78 - kTall},
       {1.2f, 0.5f},
       23,
       150,
       0,
       false},
      {&H::grabber2, "1_Grabber_Scissors_1.png", -1, {}, {1.2f, 0.5f}, 25, 255, 0, true},
      // the laser (page 3)
      {&H::laserIcon, "1_Laser_Panal.png", 3, {398, 94 - kTall}, c, 23, 255, 0, false},
      {&H::laser, "1_Laser_Use.png", -1, {}, {0.4f, 0.8f}, 26, 255, 0, true},
      {&H::laserLight, "1_Laser_light.png", -1, {}, c, 26, 255, 0, true},
      // the probes and brushes, under the room where they are never seen
      {&H::markerProbe, "dumyIntesect2.png", -1, {}, c, -1, 255, 0, true},
      {&H::eraser, "dumyIntesect.png", -1, {}, c, -1, 255, 0, true},
      {&H::burnProbe, "dumyIntesect2.png", -1, {}, c, -1, 255, 0, true},
  };
  ::BuildPieces(this, kRows, std::size(kRows));
  const float m = DesignScaleMean();
  cottonBall->setScale(0.6f * m);
  // One common factor instead of separate x and y factors, so the probe keeps its proportions on
  // any canvas.
  markerProbe->setScale(m);
  eraser->setScale(m);
  // With this blend, drawing the sprite into a mask removes what lies under it instead of painting
  // over it. markerProbe keeps its normal blend.
  eraser->setBlendFunc(eng::BlendFunc::erase());
  burnProbe->setBlendFunc(eng::BlendFunc::erase());
  OneWayHint(1.0f, {216, 98}, {473, 565});
}

// Fills pages 4 to 6 and places the bubbles' arrows, so both BuildTrayPages and BuildArrows have
// to come first.
void headSurgery::BuildClosingTools() {
  const eng::Vec2 c{0.5f, 0.5f};
  using H = headSurgery;
  static const Piece kRows[] = {
      // the tweezers, the injection and the cotton bud (page 4)
      {&H::tweezersIcon, "1_Twizzers_panal.png", 4, {155, 63 - kTall}, c, 21, 255, 0, false},
      {&H::tweezers, "1_Twizzers_use_1.png", -1, {}, {1, 0.2f}, 25, 255, 0, true},
      {&H::tweezersTip, "1_Twizzers_use_3.png", -1, {}, {1, 0.2f}, 25, 255, 0, true},
      {&H::heldThorn, "1_Thrones_1.png", -1, {}, c, 25, 255, 0, true},
      {&H::injectionIcon, "1_injection_Move1.png", 4, {363, 50 - kTall}, c, 21, 150, 0, false},
      {&H::injection, "1_injection_Move1.png", -1, {}, {0.8f, 0.3f}, 23, 255, 0, true},
      {&H::budBox, "1_Bud_Buds.png", 4, {567, 120 - kTall}, c, 21, 150, 0, false},
      {&H::budBottle, "1_Bud_Bottle.png", 4, {567, 120 - kTall}, c, 21, 150, 0, false},
      {&H::budCap, "1_Bud_Cap.png", 4, {567, 120 - kTall}, c, 21, 150, 0, false},
      {&H::bud, "1_Bud_Use.png", -1, {}, {1, 0}, 26, 255, 0, true},
  };
  ::BuildPieces(this, kRows, std::size(kRows));
  // Hidden as well as parked, so moving these two along with the tweezers does not show them
  // before they are made visible.
  Hide(tweezersTip);
  Hide(heldThorn);

  static const eng::Vec2 kBubbleArrows[7] = {{277, 709}, {263, 558}, {427, 659}, {215, 676},
                                             {325, 620}, {348, 466}, {405, 555}};
  // Slots 13 to 19, in the order of BubblePoints: bubble 0 at (351, 635) has its arrow at (277,
  // 709).
  for (int i = 0; i < 7; ++i) arrows[13 + i]->setPosition(kBubbleArrows[i]);

  // the screws and the screwdriver (page 5), the needle and the bandage
  // (page 6)
  constexpr int kOnTray = int(H::TrayPhase::kOnTray);
  constexpr eng::Vec2 kDriverAnchor{0.5f, 0.8f};
  static const Piece kMore[] = {
      {&H::screwdriver,
       "1_Screw_driver.png",
       5,
       {559, 5 - kTall},
       kDriverAnchor,
       22,
       150,
       kOnTray,
       false},
      {&H::needleIcon, "Needel_panal.png", 6, {269, 62 - kTall}, c, 21, 255, kOnTray, false},
      {&H::needle, "Needel_1Use.png", -1, {}, c, 23, 255, 0, true},
      {&H::bandageIcon, "1_plaster_panal.png", 6, {591, 110 - kTall}, c, 21, 150, 0, false},
      {&H::bandage, "1_plaster_panalMove.png", -1, {}, c, 22, 255, 0, true},
  };

  const float m = DesignScaleMean();
  // Each screw is two sprites with one index: an icon on page 5 and a twin on the view, parked
  // until needed. The icons stand 70 units apart, at x 127, 197, 267 and 337.
  for (int k = 0; k < 4; ++k) {
    screwIcons[k] = Make(trayPages[5], "1_metal_Screw.png",
                         {127.0f + 70.0f * static_cast<float>(k), 68 - kTall}, 21);
    screwIcons[k]->setScale(1.5f * m);
    SetTagPhase(screwIcons[k], ScrewPhase::kOnTray);
    // A second state beside the ScrewPhase set above; the icon carries both at once.
    SetOpacityPhase(screwIcons[k], IconPhase::kWaiting);
    headScrews[k] = Make(this, "1_metal_Screw.png", kParked, 20);
    headScrews[k]->setScale(1.5f * m);
    SetTagPhase(headScrews[k], ScrewPhase::kOnTray);
  }
  ::BuildPieces(this, kMore, std::size(kMore));
}

// The plate starts beyond the left edge, at x -200. The skin and the item are its children, so
// their places are in the plate's own space and they move and shrink with it. They are made with
// createSprite because Make would apply the design scale on top of the plate's.
void headSurgery::BuildPlate() {
  const float m = DesignScaleMean();
  plate = createSprite(this, "PlateWithHand.png", {-200, 400});
  plate->setScale(0.8f * m);
  plateSkin = Hide(createSprite(
      plate, ArtImage("1_Head_Skin_PillPlate.png", "1_Head_Skin_PillPlate2.png"), {261, 128}));
  plateItem = Hide(createSprite(plate, "1_Thrones_1.png", {250, 70}));
}

void headSurgery::BuildPopupAndStitchHints() {
  // The z of 50 is the highest used here, so the card covers tools and arrows. Its pulse already
  // runs while it is hidden.
  hintPopup = Hide(createSprite(this, "hintPopUp1.png", {100, 930}, 50));
  hintPopup->setScale(0.65f);
  hintPopup->runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::ScaleTo::create(0.2f, 0.75f), eng::ScaleTo::create(0.2f, 0.65f)})));
  // A reference to the array's pointer, so the assignment below reaches the slot itself. If
  // creation fails, the slot becomes null and nothing is added; users of stitchHints must allow
  // for that.
  for (auto*& hint : stitchHints) {
    auto layer = HintAnimation::create();
    hint = layer.get();
    if (layer) addChild(layer, 20);
  }
}
