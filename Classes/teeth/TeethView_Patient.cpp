// The dentist room and the patient of the teeth level. The patient the child
// treats is built from face sprites around an open mouth: face, eye whites,
// eyeballs, the face part the moods swap, eyebrows, the blink, tears and
// hair by character (boys 1 and 2, girls 3 and 4, who share character 1's
// face pictures). The mouth layers under and over the teeth are what the
// treatment changes. A skeletal patient is built too but kept hidden; its
// moods run unseen until the end of the level shows it.
#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/base/random.h"
#include "engine/services/services.h"
#include "engine/skeleton/skeleton.h"
#include "shell/Globals.h"
#include "teeth/TeethSteps.h"
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

using namespace teeth;

namespace {

// Keeps the number within 1 to 4, since it indexes tables and picks file names; a value such as 0
// or 7 falls back to character 1.
int Who() { return (Which_Character >= 1 && Which_Character <= 4) ? Which_Character : 1; }
bool IsGirl() { return Who() >= 3; }

// The skeletal patient of each character: file, place and scale.
struct SkeletalPatient {
  // One stem serves both skeleton files: "Boy_1" gives Boy_1.json and Boy_1.atlas.
  const char* name;
  eng::Vec2 at;
  float scale;
};
// Indexed by Who() - 1, so character 3 reads the third row, girl_1. kHairBack below is indexed by
// Who() itself, which is why it has five entries and starts with two empty ones.
const SkeletalPatient kSkeletons[4] = {{"Boy_1", {380, -750}, 1.1f},
                                       {"Boy_2", {380, -640}, 1.0f},
                                       {"girl_1", {395, -700}, 1.1f},
                                       {"girl_2", {395, -710}, 1.1f}};

// Back hair of characters 2 to 4 (character 1 has none).
const eng::Vec2 kHairBack[5] = {{}, {}, {401, 621}, {397, 575}, {428, 628}};

// The drops on the face: the first five come with pain, the last two are
// the crying tears.
const eng::Vec2 kDrops[7] = {{149, 632}, {607, 634}, {335, 750}, {405, 750},
                             {374, 714}, {175, 600}, {435, 610}};

// Where the skeletal patient looks in its idle, pain and happy moods.
const char* const kIdleLooks[7] = {"Idle_Left",  "Idle_Left_Cross_Down",  "Idle_Left_Cross_Up",
                                   "Idle_Right", "Idle_Right_Cross_Down", "Idle_Right_Cross_Up",
                                   "Idle_Up"};
// The picks take a random number modulo 7 here and modulo 9 for the happy list, written as plain
// numbers, so a change in a list's length must be made there too.
const char* const kPainLooks[7] = {"Pain_Down",
                                   "Pain_Left",
                                   "Pain_Left_Cross_Down",
                                   "Pain_Right",
                                   "Pain_Right_Cross_Down",
                                   "Pain_Right_Cross_Up",
                                   "Pain_Up"};
const char* const kHappyLooks[9] = {"Happy",
                                    "Happy_Down",
                                    "Happy_Left",
                                    "Happy_Left_Cross_Down",
                                    "Happy_Left_Cross_Up",
                                    "Happy_Right",
                                    "Happy_Right_Cross_Down",
                                    "Happy_Right_Cross_Up",
                                    "Happy_Up"};

// The calm eyebrow's place; a mood cut short puts it back there.
constexpr eng::Vec2 kEyebrowAt{370, 760};

// The suffix is empty for the calm face, or "_Cry" or "_Happy". Character 2 with "_Cry" gives
// TeethView_Character_Boy_2_Face_Part_Cry.png; the other three characters get the Boy_1 picture.
std::string FacePart(const char* suffix) {
  return std::string(Who() == 2 ? "TeethView_Character_Boy_2_Face_Part"
                                : "TeethView_Character_Boy_1_Face_Part") +
         suffix + ".png";
}
// Unlike the face, the eyebrows have a picture for each of the four characters, so the number goes
// straight into the name.
std::string CalmEyebrow() { return Numbered("TeethView_Character%d_Eyebrow_Calm.png", Who()); }
std::string AfraidEyebrow() {
  return Numbered("TeethView_Character%d_Cry_eyebrow_Afraid.png", Who());
}
const char* CryVoice() { return IsGirl() ? "GIRL CRY.mp3" : "BOY CRY.mp3"; }

// A picture shown for `seconds`, then the usual one again.
eng::ActionPtr Swap(const std::string& shown, float seconds, const std::string& usual) {
  // If the action is stopped before its end, `shown` stays on the sprite. Moods therefore follow a
  // stopped swap with a new one that ends on the usual picture.
  return eng::Sequence::create(
      {ImageChange::create(shown), eng::DelayTime::create(seconds), ImageChange::create(usual)});
}

// Show, wait, hide.
eng::ActionPtr Flash(float seconds) {
  // A flash stopped halfway leaves the sprite visible, so whoever stops it must also hide it, as
  // char_Cry_Anim does with the pain drops.
  return eng::Sequence::create(
      {eng::Show::create(), eng::DelayTime::create(seconds), eng::Hide::create()});
}

}  // namespace

// The order of creation matters: sprites on the same layer are drawn in the order they were added,
// so on layer 0 the back hair comes before the body, the face, the eye whites and the eyeballs.
// The face part on layer 1 and the eyebrow on layer 2 lie over them.
void TeethView::BuildRoomAndPatient() {
  const eng::Size screen = My_ScreenSize;
  const float sx = DesignScaleX(), sy = DesignScaleY();
  const int who = Who();
  background = createSprite(this, "TeethView_iPad_Bg.png", screen.width / 2, screen.height / 2, 0);
  if (isIphone5) background->setScaleY(1.3f);

  const SkeletalPatient& sk = kSkeletons[who - 1];
  patientSkeleton = createSkeletonAnimation(this, std::string(sk.name) + ".json",
                                            std::string(sk.name) + ".atlas", sk.scale, sk.at, 0);
  // The skeleton may be null, and the moods check for that before using it. They play on track 1
  // as well, so a new mood replaces this idle.
  if (patientSkeleton) {
    patientSkeleton->setToSetupPose();
    patientSkeleton->setAnimation(1, "Idle", false);
    patientSkeleton->setVisible(false);
  }
  // Only a clock: it is parked out of sight, and the moods run an action on it whose length tells
  // char_Random_Anim that a mood is still playing.
  moodTimer = createSprite(this, "TeethView_Lamp.png", kParked, 0);

  // Character 1 has no back hair, so hairBack is not set for it here. Characters 3 and 4 use files
  // with Boy in the name too.
  if (who >= 2)
    hairBack = createSprite(this, Numbered("TeethView_Character_Boy_%d_hair_back.png", who),
                            kHairBack[who], 0);
  body = createSprite(this, "TeethView_Character_Body.png", 385, isIphone5 ? 90 : 108, 0);
  if (isIphone5) body->setScaleY(1.2f);
  face = createSprite(
      this, who == 2 ? "TeethView_Character_Boy_2_Face.png" : "TeethView_Character_Boy_1_Face.png",
      387, 606, 0);
  whiteLeft = createSprite(this, "TeethView_Character_Whitepart_L.png", 244, 646, 0);
  whiteRight = createSprite(this, "TeethView_Character_Whitepart_R.png", 503, 645, 0);
  // setScale replaces the scale a sprite already has, so the design factors are multiplied in
  // again here and for the eyeballs.
  for (eng::Sprite* w : {whiteLeft, whiteRight}) w->setScale(1.1f * sx, 1.6f * sy);
  eyeballLeft = createSprite(this, "TeethView_Character_Eyeball_L.png", 245, 670, 0);
  eyeballRight = createSprite(this, "TeethView_Character_Eyeball_R.png", 490, 670, 0);
  for (eng::Sprite* e : {eyeballLeft, eyeballRight}) e->setScale((sx + sy) / 2);
  // Read back from the sprites rather than written as numbers, so that the homes are in the
  // sprites' final coordinates. Every eye move starts from these points or returns to them, so the
  // eyeballs must not be moved before this.
  eyeballHomeLeft = eyeballLeft->getPosition();
  eyeballHomeRight = eyeballRight->getPosition();
  facePart = createSprite(this, FacePart(""), 386, 612, 1);
  eyebrow = createSprite(this, CalmEyebrow(), kEyebrowAt, 2);
  blink = createSprite(this, Numbered("TeethView_Character%d_EyeBlink.png", who == 2 ? 2 : 1), 375,
                       673, 1);
  StartBlinking();
  tear = Hidden(createSprite(this, "TeethView_Character_Cry_water_1.png", 377, 627, 15));
  for (int i = 0; i < 7; ++i)
    drops[i] = Hidden(createSprite(this, "TeethView_Character_Cry_water_2.png", kDrops[i], 90));

  switch (who) {
    case 1:
      hairFront = createSprite(this, "TeethView_Character_Boy_1_hair.png", 403, 710, 2);
      break;
    case 2:
      hairFront = createSprite(this, "TeethView_Character_Boy_2_hair_front.png", 379, 795, 2);
      hairFront->setScale(1.05f * sx, 0.95f * sy);
      break;
    case 3:
      hairFront = createSprite(this, "TeethView_Character_Boy_3_hair_front.png", 397, 734, 2);
      break;
    // Who() can't give more than 4, so this is character 4. Layer 11 also puts the fringe above
    // the front of the mouth, which is on layer 10; the other characters' hair stays on layer 2.
    default:
      // Her fringe falls over the face part and the eyebrows.
      hairFront = createSprite(this, "TeethView_Character_Boy_4_hair_front.png", 395, 582, 11);
      break;
  }

  // The side curtains stand 576 to the left and right of x = 384, the middle of the layout. The
  // third hangs higher by I5_Height in the tall layout. Layer 1000 puts them over the room, the
  // patient and the tools.
  const eng::Vec2 curtainAt[3] = {
      {-192, 512}, {960, 512}, {384, 1020.0f + static_cast<float>(I5_Height)}};
  for (int i = 0; i < 3; ++i) {
    curtain[i] = createSprite(this, Numbered("Curtain_Part%d.png", i + 1), curtainAt[i], 1000);
    if (i < 2 && isIphone5) curtain[i]->setScaleY(1.3f);
  }
  Hidden(curtain[2]);
}

void TeethView::StartBlinking() {
  // One interval for the whole visit.
  blinkWait = 2.5f + eng::random().next01();
  // The sequence begins with the wait, so without this the eyes would stay shut until the first
  // blink was over.
  blink->setVisible(false);
  blink->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::DelayTime::create(blinkWait), eng::Show::create(),
                             eng::DelayTime::create(0.15f), eng::Hide::create()})));
}

// Runs after the face is built, since the back of the mouth, the throat and the tongue share layer
// 0 with it and must be drawn later. Water on layer 1, teeth and dirt on 5 and the front of the
// mouth on 10 then stack over them.
void TeethView::BuildLampAndMouth() {
  const float H5 = static_cast<float>(I5_Height);
  const float sx = DesignScaleX(), sy = DesignScaleY();
  const int who = Who();
  lamp = createSprite(this, "TeethView_Lamp.png", 381, 993 + H5, 50);
  // Lies exactly over the unlit lamp, so switching only shows or hides it, while the touch box and
  // the phase stay with `lamp`.
  lampOn = Hidden(createSprite(this, "TeethView_On.png", 381, 993 + H5, 50));
  for (eng::Sprite* s : {lamp, lampOn}) s->setScale(1.5f * sx, 1.1f * sy);
  lightCone = Hidden(createSprite(this, "TeethView_Light.png", 371, 735 - H5, 49));
  lightCone->setScale(2.2f * sx, (isIphone5 ? 2.2f : 1.7f) * sy);

  mouthBack = createSprite(
      this, who == 2 ? "TeethView_Mouth_Back_Boy2.png" : "TeethView_Mouth_Back.png", 385, 469, 0);
  throat = createSprite(this, "TeethView_Mouth_Throat.png", 387, 489, 0);
  // The anchor at the top edge pins the throat there, so its slow swelling goes downward. The
  // tongue is pinned at its bottom edge and swells upward. Both positions are therefore those of
  // an edge, not of the centre.
  throat->setAnchorPoint({0.5f, 1});
  throat->runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::ScaleTo::create(1.0f, 1.05f), eng::ScaleTo::create(1.0f, 1.0f)})));
  tongue = createSprite(this, "TeethView_Mouth_Tongue.png", 395, 314, 0);
  tongue->setAnchorPoint({0.5f, 0});
  tongue->runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::ScaleTo::create(1.0f, 1.02f), eng::ScaleTo::create(1.0f, 1.0f)})));
  teeth = createSprite(this, "TeethView_Mouth_Teeths.png", 385, 469, 5);
  mouthFront =
      createSprite(this, who == 2 ? "TeethView_Mouth_Front_Boy2.png" : "TeethView_Mouth_Front.png",
                   385, 469, 10);
  // An unseen twin that keeps the full size at the water's place. The water itself starts at scale
  // 0 and has no extent until it is filled.
  waterArea = createSprite(this, "TeethView_Mouth_Water_Anim3.png", 369, 330, 1);
  waterArea->setOpacity(0);
  water = createSprite(this, "TeethView_Mouth_Water_Anim3.png", 369, 330, 1);
  water->setScale(0);
  // The phase is stored as the sprite's opacity, so any fade on the water would also change its
  // state.
  SetOpacityPhase(water, WaterPhase::kEmpty);
  waterScale = 1.0f;
  // No phase is set for the jaws, because a new sprite has opacity 255, and that is the untreated
  // phase PlacePlier looks for.
  lowerJaw = createSprite(this, "TeethView_Dirty_Lower_Teeth.png", 425, 324, 5);
  upperJaw = createSprite(this, "TeethView_Dirty_Upper_Teeth.png", 425, 547, 5);
  newLowerTeeth = Hidden(createSprite(this, "Tooth_Fit_Lower1.png", 425, 327, 5));
  newUpperTeeth = Hidden(createSprite(this, "Tooth_Fit_Upper1.png", 425, 542, 5));
  tissueDirt = createSprite(this, "TeethView_Tissue_Dirt.png", 391, 519, 5);
  crack = createSprite(this, "TeethView_Mouth_Teeth_Crack.png", 546, 350, 5);
  // TapCrack answers only in the lit phase, so taps on the crack do nothing until a later step
  // lights it.
  SetOpacityPhase(crack, CrackPhase::kWaiting);

  static const char* const yellow[6] = {
      "TeethView_YellowTeeth_L_Bottom.png",   "TeethView_YellowTeeth_L_Top_1.png",
      "TeethView_YellowTeeth_L_Top_2.png",    "TeethView_YellowTeeth_R_Bottom_1.png",
      "TeethView_YellowTeeth_R_Bottom_2.png", "TeethView_YellowTeeth_R_Top.png"};
  const eng::Vec2 yellowAt[6] = {{247, 367}, {185, 512}, {495, 336},
                                 {580, 395}, {350, 530}, {522, 526}};
  // Picture and place are matched by index, so the two lists must keep the same order.
  for (int i = 0; i < 6; ++i) yellowTeeth[i] = createSprite(this, yellow[i], yellowAt[i], 5);
  const eng::Vec2 dirtAt[5] = {{185, 522}, {492, 563}, {280, 322}, {375, 314}, {483, 323}};
  for (int i = 0; i < 5; ++i)
    cleanerDirt[i] =
        createSprite(this, Numbered("TeethView_Cleaner_Dirt%d.png", i + 1), dirtAt[i], 5);

  // The grip pictures sit on layer 120, over the plier parts on 100 to 110 and the gripped jaw on
  // 105. GripJaw shows, animates and hides them.
  plierGripLower =
      Hidden(createSprite(this, "TeethView_Main_Piller_Down_Teeth1.png", 531, 495, 120));
  plierGripUpper = Hidden(createSprite(this, "TeethView_Main_Piller_Up_Teeth1.png", 315, 370, 120));
  for (eng::Sprite* s : {plierGripLower, plierGripUpper}) s->setScale(1.15f);
}

// ---- eyes ----------------------------------------------------------------------------

void TeethView::MoveEyesWithFinger(eng::Vec2 p) {
  // A running action means that a mood is moving the eyes, and setting a position would spoil its
  // return. Testing the left eye is enough: both eyes start together and the left one never
  // finishes first.
  if (eyeballLeft->getNumberOfRunningActions() > 0) return;
  const eng::Vec2 centre{768 * DesignScaleX(), 512 * DesignScaleY()};
  // The eyes follow only slightly: a finger 500 to the right of the centre point moves them 4.5.
  // Both get the same shift, so they keep looking the same way.
  const eng::Vec2 shift = (p - centre) * 0.009f;
  eyeballLeft->setPosition(eyeballHomeLeft + shift);
  eyeballRight->setPosition(eyeballHomeRight + shift);
}

void TeethView::EyesBackHome() {
  // Here too a mood in progress is left to bring the eyes back by itself.
  if (eyeballLeft->getNumberOfRunningActions() > 0) return;
  eyeballLeft->setPosition(eyeballHomeLeft);
  eyeballRight->setPosition(eyeballHomeRight);
}

// ---- moods -----------------------------------------------------------------------------

void TeethView::char_Random_Anim() {
  // The glance goes 30 to one side, rests 0.7 s and returns by the same amount, so it ends where
  // it began.
  const float d = (eng::random().next() % 2) ? -30.0f : 30.0f;
  if (eyeballLeft->getNumberOfRunningActions() == 0) {
    for (eng::Sprite* e : {eyeballLeft, eyeballRight})
      e->runAction(
          eng::Sequence::create({eng::MoveBy::create(0.2f, {d, 0}), eng::DelayTime::create(0.7f),
                                 eng::MoveBy::create(0.2f, {-d, 0})}));
  }
  const uint32_t r = eng::random().next();
  // The skeleton's small looks must not cut into a pain or happy mood, which keeps the timer busy.
  // The glance of the face sprites above has its own check.
  if (!patientSkeleton || (moodTimer->getNumberOfRunningActions() > 0)) return;
  patientSkeleton->clearTracks();
  // Both go on the same track, so the look plays once and the plain idle follows it.
  patientSkeleton->addAnimation(1, kIdleLooks[r % 7], false, 0);
  patientSkeleton->addAnimation(1, "Idle", false);
}

namespace {

// The eyebrow's and the eyes' running moods stop; the eyebrow is put back in
// its place so a mood cut short leaves it where it belongs.
void StopFace(eng::Sprite* eyebrow, std::initializer_list<eng::Sprite*> others) {
  // The other sprites are only stopped and stay where they were, possibly halfway through a move;
  // each mood therefore sends the eyeballs home itself right after this call.
  eyebrow->stopAllActions();
  eyebrow->setPosition(kEyebrowAt);
  for (eng::Sprite* s : others)
    if (s) s->stopAllActions();
}

}  // namespace

// The pain mood: afraid eyebrows, drops and squinting eyes, while the skeleton plays a matching
// look. The tool pickers call it when the plier or the cleaner is taken up.
void TeethView::char_Pain_Anim() {
  StopFace(eyebrow, {tear, drops[0], eyeballLeft, eyeballRight});
  // Pain, crying and happiness share one sound id, so a new voice cuts off the one before it and
  // they don't overlap.
  eng::audio().stopEffect(charSoundId);
  charSoundId = eng::audio().playEffect(CryVoice());

  eyebrow->runAction(Swap(AfraidEyebrow(), 1.5f, CalmEyebrow()));
  // Runs beside the picture swap: one hop of height 5 that lands where it started.
  eyebrow->runAction(eng::JumpBy::create(0.5f, {0, 0}, 5, 1));
  // The eyes move by relative steps, so they must start from home; otherwise an interrupted mood
  // would leave them shifted for good.
  eyeballLeft->setPosition(eyeballHomeLeft);
  eyeballRight->setPosition(eyeballHomeRight);
  for (int i = 0; i < 5; ++i) drops[i]->runAction(Flash(1.5f));
  whiteLeft->runAction(
      Swap("TeethView_Character_Whitepart_L2.png", 1.5f, "TeethView_Character_Whitepart_L.png"));
  whiteRight->runAction(
      Swap("TeethView_Character_Whitepart_R2.png", 1.5f, "TeethView_Character_Whitepart_R.png"));
  // The eye moves and shrinks to half in 0.1 s, holds for 1.4 s and moves back over 0.5 s, about 2
  // s in all. The second move is the exact opposite of the first.
  auto squint = [](eng::Sprite* eye, eng::Vec2 by) {
    if (!eye) return;
    eye->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::MoveBy::create(0.1f, by), eng::ScaleTo::create(0.1f, 0.5f)}),
         eng::DelayTime::create(1.4f),
         eng::Spawn::create({eng::MoveBy::create(0.5f, eng::Vec2(-by.x, -by.y)),
                             eng::ScaleTo::create(0.2f, 1.0f)})}));
  };
  // The sideways parts are mirrored: 10 to the right for the left eye and 10 to the left for the
  // right one, so both turn up and toward the nose.
  squint(eyeballLeft, {10, 20});
  squint(eyeballRight, {-10, 20});

  const uint32_t r = eng::random().next();
  if (patientSkeleton) {
    patientSkeleton->clearTracks();
    patientSkeleton->addAnimation(1, kPainLooks[r % 7], false, 0);
    patientSkeleton->addAnimation(1, "Idle", false);
  }
  moodTimer->stopAllActions();
  // The scale itself is of no use; the action is there for its length, twice that of the idle
  // animation. If idle lasts 2 s, char_Random_Anim leaves the skeleton alone for 4 s. The stop
  // above makes a new mood count its full time.
  moodTimer->runAction(
      eng::ScaleTo::create(2 * GetAnimationDuration(patientSkeleton, "Idle"), 1.0f));
}

// Only the face sprites cry: the skeleton and the mood timer are not touched, so an earlier
// skeletal mood runs on.
void TeethView::char_Cry_Anim() {
  StopFace(eyebrow, {tear, drops[0], eyeballLeft, eyeballRight});
  eng::audio().stopEffect(charSoundId);
  charSoundId = eng::audio().playEffect(CryVoice());

  facePart->runAction(Swap(FacePart("_Cry"), 1.0f, FacePart("")));
  eyebrow->runAction(Swap(AfraidEyebrow(), 1.5f, CalmEyebrow()));
  // The eyebrow drops by 10, waits and rises again within 1 s, while its afraid picture stays for
  // 1.5 s.
  eyebrow->runAction(
      eng::Sequence::create({eng::MoveBy::create(0.1f, {0, -10}), eng::DelayTime::create(0.8f),
                             eng::MoveBy::create(0.1f, {0, 10})}));
  eyeballLeft->setPosition(eyeballHomeLeft);
  eyeballRight->setPosition(eyeballHomeRight);
  tear->runAction(Flash(1.0f));
  // GripJaw can call this soon after the pain of taking up the plier, with the five pain drops
  // still showing. Stopping their flash also removes its final hide, so they are hidden by hand.
  for (int i = 0; i < 5; ++i) {
    drops[i]->stopAllActions();
    drops[i]->setVisible(false);
  }
  for (int i = 5; i < 7; ++i) drops[i]->runAction(Flash(1.0f));
  auto blinkAway = [](eng::Sprite* eye, float wait) {
    if (!eye) return;
    eye->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::MoveBy::create(0.1f, {0, -10}), eng::ScaleTo::create(0.1f, 1)}),
         eng::DelayTime::create(wait),
         eng::Spawn::create(
             {eng::MoveBy::create(0.5f, {0, 10}), eng::ScaleTo::create(0.2f, 1.0f)})}));
  };
  // The left eye is busy for 0.1 + 1.4 + 0.5 = 2 s and the right for 1.6 s. The eye checks ask
  // only the left one, so the longer wait has to stay on it.
  blinkAway(eyeballLeft, 1.4f);
  blinkAway(eyeballRight, 1.0f);
}

void TeethView::char_Happy_Anim() {
  StopFace(eyebrow, {eyeballLeft, eyeballRight});
  eyeballLeft->setPosition(eyeballHomeLeft);
  eyeballRight->setPosition(eyeballHomeRight);
  facePart->runAction(Swap(FacePart("_Happy"), 1.0f, FacePart("")));
  eyebrow->runAction(
      Swap(Numbered("TeethView_Character%d_Happy_Eyebrow.png", Who()), 1.0f, CalmEyebrow()));
  eyebrow->runAction(eng::JumpBy::create(0.5f, {0, 0}, 5, 2));
  auto beam = [](eng::Sprite* eye, eng::Vec2 by) {
    if (!eye) return;
    eye->runAction(
        eng::Sequence::create({eng::MoveBy::create(0.5f, by), eng::DelayTime::create(0.5f),
                               eng::MoveBy::create(0.5f, eng::Vec2(-by.x, -by.y))}));
  };
  beam(eyeballLeft, {20, 20});
  beam(eyeballRight, {-20, 20});

  // Cleared first, so that the happy look starts at once instead of queuing behind the mood that
  // is playing.
  if (patientSkeleton) patientSkeleton->clearTracks();
  eng::audio().stopEffect(charSoundId);
  charSoundId = eng::audio().playEffect(IsGirl() ? "Girl_Happy.mp3" : "Boy_Happy.mp3");
  const uint32_t r = eng::random().next();
  if (patientSkeleton) {
    patientSkeleton->addAnimation(1, kHappyLooks[r % 9], false, 0);
    patientSkeleton->addAnimation(1, "Idle", false);
  }
  moodTimer->stopAllActions();
  moodTimer->runAction(
      eng::ScaleTo::create(2 * GetAnimationDuration(patientSkeleton, "Idle"), 1.0f));
}

// The praise has its own sound id, so it stops an earlier praise but lets the patient's voice go
// on.
void TeethView::appreciation_Vocal() {
  eng::audio().stopEffect(appreciationSoundId);
  const uint32_t r = eng::random().next();
  // A remainder of 0 gives the first phrase and 2 the second; 1 and 3 both give the third, which
  // is therefore heard about half the time.
  const char* vocal = (r % 4 == 0)   ? "GOOD JOB .mp3"
                      : (r % 4 == 2) ? "THAT'S RIGHT .mp3"
                                     : "THANK YOU .mp3";
  appreciationSoundId = eng::audio().playEffect(vocal);
}
