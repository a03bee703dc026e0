/*
 * Shows the level board and carries the player from a tap to a surgery scene. init lays everything
 * out with input off, and startKeyBack opens it 1.5 s later. A tap on a picture or sign stores
 * Which_Level and pulses the pressed node; the last step of that pulse calls redirect_To_View,
 * which reads Which_Level back and fades to the matching scene. The ways off the board call
 * DisableInput first, so no second choice can be made while a delay or fade runs. The language
 * popup is a child of this layer, and isMultiLanguagePopupOpen tells the back key to close it
 * instead of leaving.
 */
#include "shell/LevelScreen.h"

#include "arm_knee/ArmView.h"
#include "arm_knee/KneeView.h"
#include "brain/headSurgery2.h"
#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/texture.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "platform/demoClass.h"
#include "shell/Globals.h"
#include "shell/LanguageSelection.h"
#include "shell/MainScreen.h"
#include "shell/VeskMultiLanguageString.h"
#include "teeth/TeethView.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Stretches a draw from 0..1 over lo..hi: a draw of 0.5 between 2.0 and 3.0 gives 2.5.
float RandomBetween(float lo, float hi) { return lo + eng::random().next01() * (hi - lo); }

// One row of the board. BuildLevels reads row i - 1 for level i, so the row order has to agree
// with the cases of SceneForLevel.
struct LevelSetup {
  const char* picture;
  // Looked up through VeskMultiLanguageString; the text it returns is written on the sign.
  const char* signKey;
  eng::Vec2 pictureAt;
  // Where the foot of the sign stands, since BuildLevels anchors signs at their bottom centre.
  eng::Vec2 signAt;
};

// Indexed by level - 1: knee, arm, brain, teeth.
const LevelSetup kLevels[4] = {
    {"LevelScreen_KneeView.png", "knee surgery", {302, 143}, {426, -26}},
    {"LevelScreen_ArmView.png", "arm surgery", {497, 406}, {337, 296}},
    {"LevelScreen_BrainView.png", "brain surgery", {355, 662}, {495, 665}},
    {"LevelScreen_MouthView.png", "teeth surgery", {318, 935}, {461, 891}},
};

}  // namespace

std::shared_ptr<eng::Scene> LevelScreen::scene() { return MakeSceneWith<LevelScreen>(); }

std::shared_ptr<LevelScreen> LevelScreen::create() { return MakeLayer<LevelScreen>(); }

bool LevelScreen::init() {
  // Shared screen pieces: view scaling, screen report, startKeyBack after 1.5 s.
  StartViewScaling(ViewScaleFamily::Board);
  ReportScreen("MM_LevelScreen");
  ScheduleKeyBack(1.5f);
  isMainScreen = false;

  // Textures of the screens left behind are rebuilt on demand.
  eng::TextureCache::instance().removeUnusedTextures();

  // The board's music, silent while music is switched off.
  eng::audio().playMusic("LEVEL SCREEN.mp3", true);
  eng::audio().setMusicVolume(isPlayBackground ? 1.0f : 0.0f);

  // A new patient on every visit.
  Which_Character = 1 + eng::random().nextInt(0, 3);
  // A true left over from an earlier screen would turn the first back key into a popup close and
  // make multi_Lang_Clicked return at once.
  isMultiLanguagePopupOpen = false;
  demoClass::VESKPromotion_ShowHomeScreenPopup(false);
  setTouchEnabled(true);

  // Reward bursts, background, level pictures, trees with their touch burst, and the buttons.
  if (auto layer = ParticleSetup::create()) {
    // The local shared pointer ends with this block, so the raw member relies on the child list to
    // keep the layer alive.
    particles = layer.get();
    addChild(layer, 1000);
  }
  background = createSprite(this, "LevelScreen_bg.png", 384, 512, 0);
  BuildLevels();
  BuildTrees();
  treeParticle = AddParticle(this, "Tree_Touch.plist", kParked, true, false, 50);
  if (treeParticle) treeParticle->setScale(1.0f);
  BuildButtons();

  // Nothing can be pressed until startKeyBack turns touches and menus back on.
  setTouchEnabled(false);
  if (languageMenu) languageMenu->setEnabled(false);
  if (backMenu) backMenu->setEnabled(false);

  // Tall screens: the layer moves down and stretches to fill the height.
  if (isIphone5) {
    setPositionY(getPositionY() - 40);
    setScaleY(ViewScaleValue(ViewScaleFamily::Board));
    if (background) background->setScaleY(1.3f);
  }
  return true;
}

// The turns add up to zero (-2 + 4 - 2), so the node does not drift however long it sways. The
// three durations are drawn once per call and then repeat, which gives each node its own steady
// rhythm, out of step with its neighbours.
void LevelScreen::SwayForever(eng::Node* node) {
  float d1 = RandomBetween(1.0f, 1.5f), d2 = RandomBetween(2.0f, 3.0f),
        d3 = RandomBetween(1.0f, 1.5f);
  node->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::RotateBy::create(d1, -2), eng::RotateBy::create(d2, 4),
                             eng::RotateBy::create(d3, -2)})));
}

// One round lasts wait + 0.6 s and ends at `small`, so `small` has to be the node's resting scale.
// With a wait of 4.0 the arm picture grows to 1.1 and returns to 1.0 every 4.6 s.
void LevelScreen::PulseForever(eng::Node* node, float wait, float big, float small) {
  node->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::DelayTime::create(wait), eng::ScaleTo::create(0.3f, big),
                             eng::ScaleTo::create(0.3f, small)})));
}

void LevelScreen::BuildLevels() {
  // Slot 0 of the arrays stays null so that an index equals the value stored in Which_Level.
  for (int i = 1; i <= 4; ++i) {
    const LevelSetup& level = kLevels[i - 1];
    pictures[i] = createSprite(this, level.picture, level.pictureAt, 0);
    signs[i] = createSprite(this, "LevelScreen_board.png", level.signAt, 10);
    if (signs[i]) {
      // With the anchor at the foot, the sway swings the sign about its base, and its position is
      // no longer its middle; the burst in onTouchesBegan allows for that.
      signs[i]->setAnchorPoint({0.5f, 0.0f});
      eng::Size box = signs[i]->getContentSize();
      auto label = eng::Label::createWithTTF(VeskMultiLanguageString(level.signKey), "cars.ttf", 20,
                                             eng::Size(95, 55));
      label->setPosition(box.width / 2, box.height - 35);
      signLabels[i] = label.get();
      // As a child of the sign, the label sways along with it.
      signs[i]->addChild(label);
      signs[i]->setOpacity(255);
      SwayForever(signs[i]);
    }
    if (pictures[i]) {
      pictures[i]->setOpacity(255);
      // The arm and teeth pictures pulse on a fixed beat, the others on a random one.
      float wait = RandomBetween(2.5f, 4.0f);
      if (i == 2) wait = 4.0f;
      if (i == 4) wait = 3.0f;
      PulseForever(pictures[i], wait, 1.1f, 1.0f);
    }
  }
}

void LevelScreen::BuildTrees() {
  // Returns null when the sprite could not be made, so the tree slots may hold null and users of
  // them must check.
  auto plant = [this](const char* image, eng::Vec2 at, float scale) {
    eng::Sprite* tree = createSprite(this, image, at, 0);
    if (!tree) return tree;
    tree->setAnchorPoint({0.5f, 0.0f});
    tree->setScale(scale);
    SwayForever(tree);
    return tree;
  };
  tree3 = plant("LevelScreen_tree3.png", {727, 681}, 1.0f);
  const eng::Vec2 tree1At[3] = {{59, 913}, {143, 639}, {643, 509}};
  for (int i = 0; i < 3; ++i) trees1[i] = plant("LevelScreen_tree1.png", tree1At[i], 1.0f);
  const eng::Vec2 tree2At[9] = {{610, 857}, {712, 839}, {683, 573}, {730, 517}, {492, 79},
                                {553, 5},   {151, -80}, {78, -80},  {93, 496}};
  for (int i = 0; i < 9; ++i) {
    // These three stand at (492, 79), (553, 5) and (78, -80), near the bottom edge of the board.
    bool big = i == 4 || i == 5 || i == 7;
    trees2[i] = plant("LevelScreen_tree2.png", tree2At[i], big ? 1.4f : 1.0f);
  }
}

void LevelScreen::BuildButtons() {
  languageButton = createButton(
      this, "Setting_Multi.png", "Setting_Multi.png",
      [this](eng::MenuItem* item) { multi_Lang_Clicked(item); }, kParked.x, kParked.y);
  backButton = createButton(
      this, "Setting_Prev.png", "Setting_Prev.png",
      [this](eng::MenuItem* item) { back_Clicked(item); }, 50, 1014);
  // createButton hands back the item, and its parent is the menu that takes the presses. The menus
  // are kept because DisableInput and startKeyBack switch presses there.
  languageMenu = languageButton ? dynamic_cast<eng::Menu*>(languageButton->getParent()) : nullptr;
  backMenu = backButton ? dynamic_cast<eng::Menu*>(backButton->getParent()) : nullptr;
  for (auto* button : {languageButton, backButton}) {
    if (!button) continue;
    button->setScale(1.0f, 1.05f);
    // Read after setScale, so the pulse swings between 1.0 x 1.05 and 1.1 x 1.15 and comes back to
    // the button's own proportions.
    float sx = button->getScaleX(), sy = button->getScaleY();
    button->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(RandomBetween(2.5f, 4.0f)),
         eng::ScaleTo::create(0.3f, sx + 0.1f, sy + 0.1f), eng::ScaleTo::create(0.3f, sx, sy)})));
  }
}

// Undoes the input lock set at the end of init. The keypad is first enabled here, so the back key
// does nothing during the opening 1.5 s.
void LevelScreen::startKeyBack() {
  setKeypadEnabled(true);
  demoClass::VESKPromotion_ShowMoreButton();
  setTouchEnabled(true);
  if (languageMenu) languageMenu->setEnabled(true);
  if (backMenu) backMenu->setEnabled(true);
}

// Closes all three ways in: layer touches, the back key and the two menus. The menus need their
// own switch, as they take presses apart from the layer's touch handlers.
void LevelScreen::DisableInput() {
  setTouchEnabled(false);
  setKeypadEnabled(false);
  if (languageMenu) languageMenu->setEnabled(false);
  if (backMenu) backMenu->setEnabled(false);
}

void LevelScreen::onKeyBack() {
  eng::audio().stopAllEffects();
  if (isMultiLanguagePopupOpen) {
    // ClosePopup clears the flag, so the next back key leaves the board.
    LanguageSelection::CloseOn(this);
    return;
  }
  DisableInput();
  demoClass::VESKPromotion_HideMoreButton();
  ReplaceWithFade(MainScreen::scene(), 1.0f);
}

void LevelScreen::onTouchesBegan(const eng::TouchList& touches) {
  eng::Vec2 point = StoreTouch(touches);

  // Of the trees, only those in trees2 answer a tap. The loop stops at the first hit, so
  // overlapping trees give one burst, and the tap still goes on to the level test below.
  for (auto* tree : trees2) {
    if (!tree || !tree->getBoundingBox().containsPoint(point)) continue;
    eng::audio().playEffect("tree tap.mp3");
    if (treeParticle) {
      treeParticle->setPosition(point);
      treeParticle->resetSystem();
    }
    break;
  }

  int chosen = 0;
  // The loop ends at the first hit, so where areas overlap the lower level number wins.
  for (int i = 1; i <= 4 && !chosen; ++i) {
    bool onPicture = pictures[i] && pictures[i]->getBoundingBox().containsPoint(point);
    bool onSign = signs[i] && signs[i]->getBoundingBox().containsPoint(point);
    if (onPicture || onSign) chosen = i;
  }
  if (!chosen) return;
  Which_Level = chosen;

  // Tested again for the chosen level alone; when the point lies on both sign and picture, the
  // sign is the one that reacts.
  bool onSign = signs[chosen] && signs[chosen]->getBoundingBox().containsPoint(point);
  eng::Node* pressed = onSign ? static_cast<eng::Node*>(signs[chosen]) : pictures[chosen];
  if (pressed) {
    // A sign's position is its foot, so the burst is raised by 70: the knee sign at (426, -26)
    // bursts at (426, 44).
    eng::Vec2 burstAt = pressed->getPosition() + (onSign ? eng::Vec2(0, 70) : eng::Vec2(0, 0));
    if (particles) particles->ResetParticle(false, burstAt, 0);
    pressed->runAction(
        eng::Sequence::create({eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.2f, 1.0f),
                               eng::CallFunc::create([this] { redirect_To_View(); })}));
  }
  // Runs at once, while the 0.4 s pulse is still playing, so another tap cannot change Which_Level
  // before redirect_To_View reads it.
  DisableInput();
  demoClass::VESKPromotion_HideMoreButton();
}

void LevelScreen::onTouchesMoved(const eng::TouchList& touches) { StoreTouch(touches); }

void LevelScreen::onTouchesEnded(const eng::TouchList& touches) {
  eng::Vec2 point = StoreTouch(touches);
  eng::log("{%2.0f,%2.0f},", point.x, point.y);
}

std::shared_ptr<eng::Scene> LevelScreen::SceneForLevel(int level) {
  switch (level) {
    case 1:
      return KneeView::scene();
    case 2:
      return ArmView::scene();
    case 3:
      return headSurgery2::scene();
    case 4:
      return TeethView::scene();
    default:
      return nullptr;
  }
}

void LevelScreen::redirect_To_View() {
  // SceneForLevel returns null outside 1..4, and this check keeps that null from reaching
  // ReplaceWithFade.
  if (Which_Level < 1 || Which_Level > 4) return;
  // Cleared before SceneForLevel builds the brain scene, so a value from earlier play is gone by
  // then.
  if (Which_Level == 3) isOpenZoomView = false;
  ReplaceWithFade(SceneForLevel(Which_Level), 1.5f);
}

void LevelScreen::back_Clicked(eng::MenuItem* item) {
  eng::audio().playEffect("Other button.mp3");
  if (item)
    item->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.2f, 1.15f), eng::ScaleTo::create(0.2f, 1.1f)}));
  demoClass::VESKPromotion_HideMoreButton();
  DisableInput();
  // Input is already off, so the 0.3 s wait shows the button's reaction without letting a second
  // press in.
  scheduleOnce([this](float) { redirect_To_Main(); }, 0.3f, "redirect_To_Main");
}

void LevelScreen::redirect_To_Main() { ReplaceWithFade(MainScreen::scene(), 1.5f); }

void LevelScreen::multi_Lang_Clicked(eng::MenuItem* item) {
  // A second press would stack another popup under the same tag, and CloseOn takes down one per
  // call.
  if (isMultiLanguagePopupOpen) return;
  demoClass::VESKPromotion_HideMoreButton();
  eng::audio().playEffect("Other button.mp3");
  if (item)
    item->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.2f, 1.15f), eng::ScaleTo::create(0.2f, 1.0f, 1.05f)}));
  isMultiLanguagePopupOpen = true;
  if (auto popup = LanguageSelection::create()) {
    // The tag is how CloseOn finds the popup, and the z order puts it above the reward bursts at
    // 1000.
    addChild(popup, 100000, LanguageSelection::kPopupTag);
    popup->setPositionY(popup->getPositionY() - 2 * I5_Height);
  }
}
