// The brain level's main view: the room, the patient in the chair and
// everything on the head that the tools treat (band, hair pieces by art,
// short hair and its mask, trim points, bubbles, dirt, cuts, rashes,
// plasters), the arrows, the hint layers and the hint popup.
#include <cstdio>

#include "brain/headSurgery2.h"
#include "brain/headSurgery2_Tables.h"
#include "engine/actions/actions.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

namespace brain2 {

namespace {
// The length is tied to trimPoints and to the loop in BuildHead, which both count 37.
const eng::Vec2 kTrim[37] = {
    {157, 730}, {177, 777}, {225, 754}, {228, 796}, {182, 821}, {217, 858}, {269, 833}, {262, 872},
    {273, 913}, {276, 788}, {325, 790}, {315, 829}, {313, 873}, {320, 921}, {367, 926}, {370, 886},
    {368, 842}, {371, 798}, {418, 798}, {413, 839}, {416, 877}, {415, 917}, {461, 931}, {464, 887},
    {466, 845}, {465, 809}, {511, 786}, {514, 828}, {511, 866}, {511, 911}, {559, 885}, {567, 842},
    {562, 798}, {595, 751}, {612, 828}, {615, 790}, {642, 717}};

// Entry i belongs to piece i + 1, the number in the image's name, so reordering a table puts locks
// in the wrong places.
const std::vector<eng::Vec2> kArt1 = {
    {154, 729}, {140, 669}, {144, 623}, {156, 572}, {168, 495}, {178, 774}, {193, 842},
    {204, 889}, {227, 938}, {421, 950}, {329, 942}, {312, 897}, {400, 864}, {320, 797},
    {410, 783}, {624, 806}, {565, 780}, {556, 872}, {519, 912}, {481, 796}, {472, 964},
    {620, 508}, {633, 593}, {623, 668}, {620, 738}, {532, 435}, {532, 366}, {577, 331},
    {609, 254}, {260, 451}, {251, 386}, {213, 340}, {180, 268}};
const std::vector<eng::Vec2> kArt2 = {
    {156, 368}, {115, 475}, {118, 563}, {126, 631}, {286, 861}, {225, 839}, {173, 789}, {136, 701},
    {458, 796}, {308, 759}, {446, 875}, {372, 860}, {433, 948}, {347, 931}, {576, 396}, {706, 384},
    {618, 473}, {682, 485}, {632, 535}, {670, 540}, {630, 590}, {650, 734}, {607, 702}, {655, 619},
    {730, 494}, {629, 821}, {581, 792}, {601, 876}, {556, 869}, {551, 810}, {558, 917}, {514, 865},
    {501, 922}, {619, 410}, {516, 418}, {569, 397}, {153, 409}, {207, 417}, {264, 426}};
const std::vector<eng::Vec2> kArt3 = {
    {150, 563}, {144, 641}, {142, 693}, {661, 593}, {644, 691}, {648, 768}, {604, 909}, {513, 970},
    {377, 981}, {252, 947}, {164, 855}, {117, 772}, {609, 877}, {506, 904}, {401, 918}, {290, 889},
    {206, 837}, {171, 763}, {576, 786}, {501, 798}, {419, 802}, {323, 784}, {257, 755}, {209, 730}};
const std::vector<eng::Vec2> kArt4 = {
    {259, 413}, {194, 476}, {157, 570}, {164, 688}, {145, 782}, {723, 779}, {607, 691},
    {683, 630}, {684, 538}, {617, 452}, {91, 573},  {105, 665}, {132, 728}, {145, 789},
    {626, 814}, {636, 750}, {659, 681}, {687, 574}, {606, 918}, {519, 975}, {366, 987},
    {248, 955}, {155, 904}, {190, 835}, {264, 812}, {349, 833}, {453, 828}, {537, 811}};
// The first ten entries equal those of kArt4; from piece 11 on they differ by a few units, as
// piece 12 does: {115, 673} here against {105, 665}.
const std::vector<eng::Vec2> kArt4Grown = {
    {259, 413}, {194, 476}, {157, 570}, {164, 688}, {145, 782}, {723, 779}, {607, 691},
    {683, 630}, {684, 538}, {617, 452}, {92, 573},  {115, 673}, {144, 735}, {152, 800},
    {620, 819}, {623, 750}, {652, 684}, {690, 578}, {607, 925}, {522, 985}, {369, 996},
    {252, 966}, {160, 913}, {198, 846}, {272, 824}, {357, 844}, {459, 839}, {541, 820}};

// Row n - 1 holds art n. The piece count in a row must equal the length of its point tables,
// because BuildHairPieces indexes them without a check, and it may not exceed the 39 places of
// hairPieces. The two numbers after it are the first and last piece drawn behind the patient; 0
// and -1 make an empty range, so the third art has none.
const PatientArt kArts[4] = {
    {"girl_1_No_Movement.json",
     "girl_1_No_Movement.atlas",
     {"Hair_1", "Hair_Back_1", "Hair_Back_2"},
     33,
     26,
     33,
     false,
     &kArt1,
     &kArt1},
    {"girl_2_No_Movement.json",
     "girl_2_No_Movement.atlas",
     {"hair", "Back_Hair"},
     39,
     34,
     39,
     false,
     &kArt2,
     &kArt2},
    {"Boy_1_No_Movement.json",
     "Boy_1_No_Movement.atlas",
     {"Hair_2"},
     24,
     0,
     -1,
     true,
     &kArt3,
     &kArt3},
    {"Boy_2_No_Movement.json",
     "Boy_2_No_Movement.atlas",
     {"Back_Hair", "Hair_2"},
     28,
     1,
     10,
     true,
     &kArt4,
     &kArt4Grown},
};
}  // namespace

const PatientArt& ArtOf(int artIndex) {
  // An index outside 1 to 4 falls back to the first art, so callers get a valid row even for the
  // member's initial 0.
  if (artIndex < 1 || artIndex > 4) artIndex = 1;
  return kArts[artIndex - 1];
}
const eng::Vec2* TrimPoints() { return kTrim; }

}  // namespace brain2

namespace {

// Hands the same sprite back so that creating and scaling fit in one expression. The sprite is
// used unchecked and must exist.
eng::Sprite* Scaled(eng::Sprite* s, float sx, float sy) {
  s->setScale(sx, sy);
  return s;
}

}  // namespace

int headSurgery2::HairPieceCount() const { return brain2::ArtOf(artIndex).pieces; }

eng::Rect headSurgery2::BoxInLayer(const eng::Node* node) const {
  return BoxThroughWorld(this, node);
}

// Tray pages can be moved down once BuildTray has made them; those other than the first wait 800
// units lower until SlidePages brings them up. init relies on this whole method having run: it
// then uses the tray panel and the background, and starts the mood loop that reads the lists
// filled in BuildPatient.
void headSurgery2::BuildLevelContent() {
  BuildMasksHintsAndArrows();
  BuildPatient();
  BuildHead();
  BuildHairPieces();
  BuildTray();
  BuildTools();
  BuildPlasters();
  for (auto* page : trayPages)
    if (page && page != trayPages[0]) page->setPosition(0, -800);
  // Tall layout: the level sits a little to the right on wide surfaces.
  if (isIphone5) setPositionX(getPositionX() + float(I5_Width));
  BuildHintPopup();
}

void headSurgery2::BuildMasksHintsAndArrows() {
  const float sx = DesignScaleX(), sy = DesignScaleY(), m = DesignScaleMean();
  // The short hair after cutting lives in this mask while it is trimmed.
  auto mask = eng::RenderTexture::create(768, 1024);
  // The member is a plain pointer; addChild is what keeps the mask alive after the local shared
  // pointer goes.
  hairMask = mask.get();
  addChild(mask, 24);
  // Half of 768 by 1024, so the mask covers the design canvas exactly. At 24 it lies above the
  // short hair at 23 and below the band at 25.
  hairMask->setPosition(384, 512);
  // What is drawn into a transparent texture ends up with colours already multiplied by alpha.
  // Ordinary blending would multiply them again and darken the soft edges.
  if (eng::Sprite* s = hairMask->getSprite()) s->setBlendFunc(eng::BlendFunc::alphaPremultiplied());
  // Drawn in the level's own space, so it lines up with the head however the
  // level is moved or scaled.
  hairMask->setDrawSpace(this);
  hairMask->clear(0, 0, 0, 0);

  // Placed at -1, below the background at 0, so the probe serves for overlap tests without being
  // seen.
  toolProbe = Scaled(createSprite(this, "dumyIntesect.png", 20, 1, -1), sx, sy);

  // Takes the member by reference, fills it with the plain pointer and leaves ownership to the
  // tree.
  auto hint = [this](HintAnimation*& out) {
    auto layer = HintAnimation::create();
    out = layer.get();
    addChild(layer, 100);
  };
  hint(mainHint);
  hint(roundHintA);
  hint(roundHintB);
  if (auto layer = ParticleSetup::create()) {
    particles = layer.get();
    // The inherited burstLayer and particles name the same layer, so bursts asked for through
    // either one share it.
    burstLayer = particles;
    addChild(layer, 100);
  }

  for (auto*& arrow : arrows) {
    arrow = createSprite(this, "ArrowIndication.png", kParked, 26);
    if (!arrow) continue;
    // The anchor is the top left corner, so an arrow's position is where that corner sits, and the
    // pulse between full and 0.8 size leaves the corner still. The pulse also runs on hidden
    // arrows, which is why ShowArrows has nothing to start.
    arrow->setAnchorPoint({0, 1});
    arrow->setScale(m);
    arrow->setVisible(false);
    arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(0.3f, 0.8f * m), eng::ScaleTo::create(0.3f, m)})));
  }
  const eng::Vec2 placed[] = {{209, 869}, {270, 971}, {451, 909}, {294, 894},
                              {207, 938}, {397, 958}, {537, 865}, {310, 859},
                              {191, 933}, {303, 946}, {481, 905}};
  // Arrows 6 to 16 take the eleven fixed places in order, so arrow 12 gets placed[6], {537, 865}.
  // Arrows 0 to 5 stay parked here because PointHairArrows places them.
  for (int i = 6; i <= 16; ++i) {
    arrows[i]->setPosition(placed[i - 6]);
    if (i == 12 || i == 13) arrows[i]->setRotation(90);
  }

  background = createSprite(this, "2_hade_iPad.png", 384, 512, 0);
  if (background) {
    Scaled(background, sx, sy);
    background->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f),
         SoundAction::create("THERE IS INFECTION IN THE HEAD CAN YOU CURE IT.mp3", 2.89f)}));
  }
}

void headSurgery2::BuildPatient() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  chair = Scaled(createSprite(this, "2_hade_Chair.png", 391, 438, 0), sx, sy);
  const brain2::PatientArt& art = brain2::ArtOf(artIndex);
  // Depth 20 puts the patient between the low hair pieces at 19 and the head skin at 21.
  patient = createSkeletonAnimation(this, art.skeleton, art.atlas, 1, {383, -585}, 20);
  if (patient) {
    patient->setAnimation(0, "Sad", false);
    HideHairSlots();
  }
  // Random_Animation picks with % 3 and Random_Animation2 with % 4; a name added or removed here
  // needs the same change there.
  sadAnimations = {"Sad_Left", "Sad_Right", "Sad_Up"};
  idleAnimations = {"Idle", "Idle_Eb", "Idle_Left", "Idle_Right"};
}

// The head is a stack of depths: skin 21, then bubbles, dirt, cuts and rashes at 22, short hair
// and upper locks at 23, the mask at 24, the band at 25, arrows at 26 and plasters at 28. The
// sores are therefore covered until the hair above them is gone, and a new node needs a depth that
// respects this order.
void headSurgery2::BuildHead() {
  const float sx = DesignScaleX(), sy = DesignScaleY(), m = DesignScaleMean();
  headSkin = Scaled(createSprite(this, "2_Head_Skin.png", 397, 828, 21), sx, sy);
  SetTagPhase(headSkin, Spot::kToDo);
  headHair = Scaled(createSprite(this, "2_Head_hair.png", 405, 812, 23), sx, sy);
  // The short hair is drawn light and takes each child's own hair colour, the
  // colour of the locks cut off it.
  static constexpr eng::Color3B kShortHair[4] = {
      {208, 162, 40}, {100, 60, 118}, {76, 56, 52}, {58, 47, 43}};
  // The same fallback as ArtOf, written out because the colours are a separate table: art 4 reads
  // entry 3, and an index of 0 reads entry 0.
  if (headHair) headHair->setColor(kShortHair[(artIndex >= 1 && artIndex <= 4 ? artIndex : 1) - 1]);
  band = Scaled(createSprite(this, "Pato1.png", 420, 606, 25), sx, sy);
  SetTagPhase(band, BandPhase::kWhole);

  const eng::Vec2* trim = brain2::TrimPoints();
  for (int i = 0; i < 37; ++i) {
    trimPoints[i] = Scaled(createSprite(this, "dumyIntesect.png", trim[i], 23), sx, sy);
    SetTagPhase(trimPoints[i], Spot::kToDo);
    // The points are targets, not pictures: they stay hidden and carry their progress in the tag.
    trimPoints[i]->setVisible(false);
  }

  const eng::Vec2 bubbleAt[6] = {{287, 802}, {344, 905}, {528, 841},
                                 {364, 825}, {293, 859}, {484, 881}};
  for (int i = 0; i < 6; ++i) {
    // Sores use the mean scale on both axes, so they keep their proportions where the skin and
    // hair are stretched by sx and sy.
    bubbles[i] = Scaled(createSprite(this, brain2::BubbleImage(i, 1), bubbleAt[i], 22), m, m);
    SetTagPhase(bubbles[i], BubblePhase::kWhole);
  }

  const eng::Vec2 dirtAt[7] = {{434, 929}, {444, 857}, {309, 927}, {607, 818},
                               {537, 890}, {202, 820}, {345, 871}};
  char name[64];
  for (int i = 0; i < 7; ++i) {
    std::snprintf(name, sizeof name, "2_head_Dirt_%d.png", i + 1);
    dirtSpots[i] = Scaled(createSprite(this, name, dirtAt[i], 22), m, m);
    SetTagPhase(dirtSpots[i], Spot::kToDo);
  }

  cutMarkLeft = Scaled(createSprite(this, "2_head_Cut_L.png", 250, 853, 22), m, m);
  cutMarkRight = Scaled(createSprite(this, "2_head_Cut_R.png", 415, 857, 22), m, m);

  const eng::Vec2 rashAt[9] = {{213, 762}, {459, 802}, {398, 921}, {372, 844}, {317, 791},
                               {288, 862}, {539, 778}, {482, 859}, {389, 855}};
  for (int i = 0; i < 9; ++i) {
    std::snprintf(name, sizeof name, "2_Rashes_%d.png", i + 1);
    rashes[i] = Scaled(createSprite(this, name, rashAt[i], 22), m, m);
    SetTagPhase(rashes[i], Spot::kToDo);
  }
}

void headSurgery2::BuildHairPieces() {
  const float sy = DesignScaleY(), m = DesignScaleMean();
  const brain2::PatientArt& art = brain2::ArtOf(artIndex);
  char name[64];
  // Places past the art's count stay null, for instance 24 to 38 for art 3. Code that walks all 39
  // has to test for that, as PointHairArrows does.
  for (int i = 0; i < art.pieces; ++i) {
    int piece = i + 1;
    std::snprintf(name, sizeof name, "small_%d_Hairs_%d.png", artIndex, piece);
    // Pieces in the low range go behind the patient, the others in front. For art 1, piece 25 gets
    // 23 and piece 26 gets 19.
    int z = (piece >= art.lowFrom && piece <= art.lowTo) ? 19 : 23;
    hairPieces[i] = Scaled(createSprite(this, name, (*art.atSetUp)[size_t(i)], z), m, m);
    SetTagPhase(hairPieces[i], Spot::kToDo);
    // Replaces just the vertical scale set above; the width keeps the mean scale.
    if (artIndex == 4 && (piece == 13 || piece == 14)) hairPieces[i]->setScaleY(1.2f * sy);
  }
}

void headSurgery2::BuildPlasters() {
  const float m = DesignScaleMean();
  const eng::Vec2 plasterAt[4] = {{409, 844}, {409, 844}, {407, 844}, {405, 844}};
  char name[64];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "2_Plaster_%d.png", i + 1);
    plasters[i] =
        Scaled(createSprite(this, name, plasterAt[i], 28), DesignScaleX(), DesignScaleY());
    SetTagPhase(plasters[i], Spot::kToDo);
    // The plasters are built whole but hidden, ready to be shown when their step comes.
    plasters[i]->setVisible(false);
  }
  // Listed in four runs of three, each climbing the head: the first goes from y 751 through 855 to
  // 960. Keep the runs together when moving points.
  const eng::Vec2 cutAt[12] = {{177, 751}, {204, 855}, {252, 960}, {283, 753},
                               {310, 866}, {359, 969}, {425, 745}, {451, 844},
                               {488, 938}, {591, 742}, {597, 823}, {614, 895}};
  for (int i = 0; i < 12; ++i) {
    // Twice the mean scale makes these targets about double the size of the trim points, which use
    // the same image.
    plasterCutPoints[i] =
        Scaled(createSprite(this, "dumyIntesect.png", cutAt[i], 23), 2 * m, 2 * m);
    SetTagPhase(plasterCutPoints[i], Spot::kToDo);
    plasterCutPoints[i]->setVisible(false);
  }
}

void headSurgery2::BuildHintPopup() {
  // The first card's picture is a starting texture; hintDisplay swaps it by number. That method
  // uses the popup unchecked, so it may be called once this has run.
  hintPopup = createSprite(this, "2hintPopUp1.png", 100, 930 + float(I5_Height), 50);
  hintPopup->setScale(0.65f, 0.65f);
  hintPopup->setVisible(false);
  ScaleInOutEffect(hintPopup, 0);
}

void headSurgery2::ShowArrows(int first, int last, bool show) {
  // Both ends are included, so 6 and 16 switch eleven arrows. The range must stay within 0 to 49.
  for (int i = first; i <= last; ++i) arrows[i]->setVisible(show);
}

// The hair scissors' arrows point at pieces still on the head, so a child
// who cannot find the last few sees where they are.
void headSurgery2::PointHairArrows() {
  // Uncut pieces are taken from the lowest number up, at most six. With just pieces 3 and 8 left,
  // arrows 0 and 1 go to them and 2 to 5 are parked. Visibility is left as it was; ShowArrows sets
  // it.
  int arrow = 0;
  for (int i = 0; i < 39 && arrow < 6; ++i) {
    eng::Sprite* piece = hairPieces[i];
    if (!piece || !InTagPhase(piece, Spot::kToDo)) continue;  // past the art's pieces: none
    arrows[arrow]->setPosition(piece->getPosition());
    ++arrow;
  }
  // Without this, arrows from an earlier call would keep pointing at places where the hair is
  // already cut.
  for (; arrow < 6; ++arrow) Park(arrows[arrow]);
}
