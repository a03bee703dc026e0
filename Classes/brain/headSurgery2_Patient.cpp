// The brain level's patient: moods and the voice that goes with them (one
// voice at most every 1.5 s), the sad moods while the head is ill and the
// idle ones once it is cured, the thanks after each step, the falling hair
// bits, the hint popup, and the eyes that follow the finger.
#include <cstdio>
#include <cstring>

#include "brain/headSurgery2.h"
#include "brain/headSurgery2_Tables.h"
#include "engine/actions/actions.h"
#include "engine/base/random.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/SceneHelpers.h"

namespace {

// init schedules the mood loop under this same text, so StopRandomAnimation ends that loop as well
// as one begun by StartRandomAnimation. Changing the key here alone would leave the first loop
// running.
constexpr const char* kRandomKey = "Random_Animation";

struct MoodVoice {
  const char* word;
  const char* boy;
  const char* girl;
};

// Words are searched for inside the animation's name, so "Sad_Left" finds the "Sad" voices, while
// "Idle_Eb" matches no row and stays silent.
const MoodVoice kVoices[] = {
    {"Happy", "Boy_Happy.mp3", "Girl_Happy.mp3"}, {"Pain", "Boy_Pain.mp3", "Girl_Pain.mp3"},
    {"Sad", "Boy_Sad.mp3", "Girl_Sad.mp3"},       {"Tired", "Boy_Tired.mp3", "Girl_Tired.mp3"},
    {"Weird", "Boy_Weird.mp3", "Girl_Weird.mp3"}, {"Wonder", "Boy_Wonder.mp3", "Girl_Wonder.mp3"},
};

std::string Formatted(const char* pattern, int n) {
  char name[64];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

}  // namespace

void headSurgery2::hintDisplay(int n, bool show) {
  hintPopup->setTexture(Formatted("2hintPopUp%d.png", n));
  hintPopup->setVisible(show);
  if (show) TapButtonSound();
}

void headSurgery2::HideHintCard() { hintDisplay(kHairScissors, false); }

void headSurgery2::PlayAnimationSound(const char* animation) {
  // The tray panel runs nothing else: a wait on it is the voice's gate.
  if (!animation || !PassTimerGate(trayPanel, 1.5f)) return;
  bool boy = brain2::ArtOf(artIndex).boy;
  for (const MoodVoice& v : kVoices)
    if (std::strstr(animation, v.word)) eng::audio().playEffect(boy ? v.boy : v.girl);
}

// Clearing the tracks drops the queued moods too, so the new one starts at once instead of waiting
// behind them.
void headSurgery2::SetMood(const char* name) {
  patient->clearTracks();
  patient->setAnimation(0, name, false);
  PlayAnimationSound(name);
}

// The wait run on the patient is the busy mark: a mood of 1.5 s turns further calls away for 3 s.
// The random loop is stopped first, since it would otherwise queue its own moods behind this one,
// and it stays stopped until StartRandomAnimation.
void headSurgery2::MoodWhenIdle(const char* name) {
  if (patient->getNumberOfRunningActions() > 0) return;
  StopRandomAnimation();
  SetMood(name);
  patient->runAction(eng::DelayTime::create(2 * GetAnimationDuration(patient, name)));
}

void headSurgery2::StartRandomAnimation() {
  scheduleUpdate([this](float) { Random_Animation(); }, kRandomKey);
}

void headSurgery2::StopRandomAnimation() { unschedule(kRandomKey); }

// Runs each frame but adds nothing while track 0 still has an entry waiting. A refill is one
// random mood and three plain "Sad" ones, which spaces the glances out. The voice starts when the
// mood is queued, not when its turn comes.
void headSurgery2::Random_Animation() {
  if (patient->getNext(0)) return;
  const std::string& mood = sadAnimations[eng::random().next() % 3];
  patient->addAnimation(0, mood, false, 0);
  PlayAnimationSound(mood.c_str());
  for (int i = 0; i < 3; ++i) patient->addAnimation(0, "Sad", false, 0);
}

void headSurgery2::Random_Animation2() {
  if (patient->getNext(0)) return;
  // The 4 has to match the number of names BuildPatient puts in idleAnimations, as the 3 in
  // Random_Animation has to match sadAnimations.
  const std::string& mood = idleAnimations[eng::random().next() % 4];
  patient->addAnimation(0, mood, false, 0);
  PlayAnimationSound(mood.c_str());
  for (int i = 0; i < 3; ++i) patient->addAnimation(0, "Idle", false, 0);
}

void headSurgery2::appreciation_Vocal() {
  // r runs from 1 to 4, and both 2 and 4 give "THANK YOU", so it comes up about twice as often as
  // either other phrase.
  int r = int(eng::random().next() % 4) + 1;
  if (appreciationSoundId) eng::audio().stopEffect(appreciationSoundId);
  const char* words = r == 1 ? "GOOD JOB .mp3" : (r == 3 ? "THAT'S RIGHT .mp3" : "THANK YOU .mp3");
  appreciationSoundId = eng::audio().playEffect(words);
  SetMood("Happy");
}

void headSurgery2::ParticleGenerator(eng::Vec2 point) {
  std::string image = Holds(kHairScissors) ? Formatted("hair-for-partical%d.png", artIndex)
                                           : "hair-for-partical.png";
  eng::Sprite* bit = createSprite(this, image, point, 23);
  bit->setScale(DesignScaleX(), DesignScaleY());
  float turn = float(eng::random().next() % 360);
  // The fade, fall and turn run together for 0.5 s, and the sequence beside them waits the same
  // time before removing the bit. A longer fall needs a longer wait, or the bit vanishes on its
  // way.
  bit->runAction(eng::Spawn::create(
      {eng::FadeOut::create(0.5f), eng::MoveTo::create(0.5f, {point.x, point.y - 100}),
       eng::RotateTo::create(0.5f, turn),
       eng::Sequence::create(
           {eng::DelayTime::create(0.5f),
            eng::CallFuncN::create([this](eng::Node* n) { RemoveChildSeq(n); }, bit)})}));
}

void headSurgery2::RemoveChildSeq(eng::Node* node) {
  // The parent check makes a second call for the same node, or one for a node living under another
  // parent, do nothing.
  if (node && node->getParent() == this) removeChild(node, false);
}

// ---- hair slots and eyes ---------------------------------------------------------------

void headSurgery2::HideHairSlots() {
  // TouchEnded calls this right after setToSetupPose, because the setup pose brings the skeleton's
  // own hair back over the separate hair sprites.
  for (const char* slot : brain2::ArtOf(artIndex).hairSlots) HideSlot(patient, slot);
}

eng::ImageAttachment headSurgery2::EyeRotation_regionWithTexture2d(const std::string& image,
                                                                   const std::string& slot,
                                                                   float dx, float dy) {
  return patient->makeImageAttachment(slot, image, {dx, dy});
}

bool headSurgery2::EyeRotation_setTexture(const std::string& image, const std::string& slot,
                                          float dx, float dy) {
  return patient->setSlotAttachment(slot, EyeRotation_regionWithTexture2d(image, slot, dx, dy));
}

// Taken when a touch begins, so the whole drag is measured from one fixed point per eye. A bone
// that isn't found leaves its former base in place.
void headSurgery2::StoreEyeBases() {
  if (eng::Bone* b = patient->findBone("L_Eye_BAll")) leftEyeBase = {b->worldX, b->worldY};
  if (eng::Bone* b = patient->findBone("R_Eye_Ball")) rightEyeBase = {b->worldX, b->worldY};
}

void headSurgery2::MoveEyes(eng::Vec2 touch) {
  // The bases are in the skeleton's space, so the touch goes from the layer through the world into
  // that space before they are subtracted. A finger 200 units to the right of a base shifts that
  // eyeball by 8.
  eng::Vec2 t = patient->convertToNodeSpace(convertToWorldSpace(touch));
  eng::Vec2 left = (t - leftEyeBase) * 0.04f;
  eng::Vec2 right = (t - rightEyeBase) * 0.04f;
  EyeRotation_setTexture(Formatted("eyeBallL%d.png", artIndex), "L_Eye_BAll", left.x, left.y);
  EyeRotation_setTexture(Formatted("eyeBallR%d.png", artIndex), "R_Eye_Ball", right.x, right.y);
}

void headSurgery2::ResetEyes() {
  EyeRotation_setTexture(Formatted("eyeBallL%d.png", artIndex), "L_Eye_BAll", 0, 0);
  EyeRotation_setTexture(Formatted("eyeBallR%d.png", artIndex), "R_Eye_Ball", 0, 0);
}
