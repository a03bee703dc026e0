/*
 * Plays the hint animations as action chains on four sprites that init creates once and the
 * layer's child list keeps alive. A show method stops its sprite's running actions, sets the pose
 * and starts a new chain; the hide methods stop the actions and move the sprite away. The gliding
 * and blinking hints share the hand, and the tapping and bobbing arrows share the arrow, so scale,
 * opacity, visibility or anchor left by one hint can carry into the next. Delays are steps in the
 * sprite's own chain, so stopping its actions also cancels a hint that has not appeared yet.
 */
#include "toolkit/HintAnimation.h"

#include "engine/actions/actions.h"
#include "engine/core/layer.h"
#include "shell/Globals.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

namespace {

// "For ever" in the tap and arrow hints: the largest repeat count the levels
// rely on; the sprite runs it until its actions are stopped.
constexpr uint32_t kHintRepeat = 4294967294u;

// Where hiding puts the hand and the ring; the tap hand and the arrow go to kParked instead.
const eng::Vec2 kHandParked{10000, 100000};

// Offsets of ShowArrowHint's bob, by direction.
eng::Vec2 arrowOffset(int direction) {
  // Offsets are plain design units, not multiplied by the scale factors. Direction 2 from (300,
  // 400) bobs to (315, 400). The zero default makes both moves end on the point, so the arrow
  // stands still.
  switch (direction) {
    case 0:
      return {0, -15};
    case 1:
      return {0, 15};
    case 2:
      return {15, 0};
    case 3:
      return {-15, 0};
    case 4:
      return {-15, -15};
    case 5:
      return {15, 15};
    case 6:
      return {15, -15};
    case 7:
      return {-15, 15};
    default:
      return {0, 0};
  }
}

}  // namespace

std::shared_ptr<HintAnimation> HintAnimation::create() {
  auto layer = std::shared_ptr<HintAnimation>(new HintAnimation());
  // If init fails, the shared_ptr frees the layer on return and the caller gets null.
  if (!layer->init()) return nullptr;
  return layer;
}

std::shared_ptr<eng::Scene> HintAnimation::scene() {
  auto scene = eng::Scene::create();
  // A layer that could not be made leaves the scene empty, but the scene itself is still returned.
  if (auto layer = create()) scene->addChild(layer);
  return scene;
}

bool HintAnimation::init() {
  const float s = DesignScaleMean();

  auto hand = eng::Sprite::create("Indication_Hand.png");
  hand->setAnchorPoint({0.5f, 0.5f});
  hand->setScale(s);
  hand->setPosition(1000000, 1000000);
  hand->setOpacity(0);
  addChild(hand, 0);
  // The local shared_ptr ends with init, so this plain pointer, like the other three, is valid
  // only while the sprite stays a child of the layer. The hint methods use the pointers unchecked
  // and need init to have run.
  handSprite = hand.get();

  auto ring = eng::Sprite::create("Indication.png");
  ring->setAnchorPoint({0.5f, 0.5f});
  ring->setScale(s);
  ring->setPosition(1000000, 1000000);
  ring->setOpacity(0);
  addChild(ring, 0);
  ringSprite = ring.get();

  // The tap hand shares the hand's image.
  auto tapHand = hand->getTexture() ? eng::Sprite::createWithTexture(hand->getTexture())
                                    : eng::Sprite::create("Indication_Hand.png");
  tapHand->setAnchorPoint({0, 1});
  tapHand->setScale(s);
  tapHand->setVisible(false);
  tapHand->setPosition(kParked);
  addChild(tapHand, 0);
  tapHandSprite = tapHand.get();

  arrowSprite = createSprite(this, "ArrowIndication2.png", kParked, 20);

  // The handlers only remember the touch; every layer gets the touch, so the
  // level beneath is not hindered.
  setTouchEnabled(true);
  return true;
}

// A negative count wraps in the cast to uint32_t: -1 becomes 4294967295 and -2 becomes 4294967294.
// With times 3 and seconds 2 the glides take 3 * (2 + 0.2) = 6.6 s after the delay, and the hand
// then rests visible at the start point.
void HintAnimation::OneWayHintAnimation(float delay, float fromX, float fromY, float toX, float toY,
                                        int times, int seconds) {
  const float offset = 50 * DesignScaleX();
  const eng::Vec2 from{fromX + offset, fromY}, to{toX + offset, toY};
  handSprite->stopAllActions();
  // handRotation is read only when a hint starts, so it must be set before the call; a later
  // change shows from the next hand hint on.
  handSprite->setRotation(float(handRotation));
  handSprite->setPosition(from);
  // The jump back to the start happens between Hide and Show, so the player sees the hand travel
  // in one direction only.
  auto glide = eng::Sequence::create({
      eng::MoveTo::create(float(seconds), to),
      eng::Hide::create(),
      eng::MoveTo::create(0, from),
      eng::DelayTime::create(0.2f),
      eng::Show::create(),
  });
  // The zero-length fade-in makes the hand opaque once the delay is over. It stays unseen until
  // then if its opacity is 0, as init and HideHint leave it.
  handSprite->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::FadeIn::create(0),
      eng::Repeat::create(glide, uint32_t(times)),
  }));
}

void HintAnimation::TwoWayHintAnimation(float delay, float x1, float y1, float x2, float y2,
                                        int times, int seconds) {
  handSprite->stopAllActions();
  handSprite->setRotation(float(handRotation));
  // Needed because a one-way glide stopped between its Hide and Show steps leaves the hand
  // invisible, and nothing in this chain would show it again.
  handSprite->setVisible(true);
  handSprite->setPosition(x1, y1);
  // One repeat is a full round trip: with seconds 2 and times 3 the hand moves for 3 * 4 = 12 s
  // and ends at (x1, y1).
  auto glide = eng::Sequence::create({
      eng::MoveTo::create(float(seconds), {x2, y2}),
      eng::MoveTo::create(float(seconds), {x1, y1}),
  });
  handSprite->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::FadeIn::create(0),
      eng::Repeat::create(glide, uint32_t(times)),
  }));
}

void HintAnimation::ShowTapHintHand(eng::Vec2 point, float rotation, float delay) {
  const float s = DesignScaleMean();
  tapHandSprite->stopAllActions();
  tapHandSprite->setVisible(false);
  tapHandSprite->setAnchorPoint({0, 1});
  tapHandSprite->setRotation(rotation);
  tapHandSprite->setPosition(point);
  // One tap lasts 0.3 + 0.1 + 0.3 + 0.3 = 1 s. The scales are absolute, so a pulse cut short by a
  // new hint does not shift the size of the next one. The corner anchor keeps the fingertip corner
  // on the point while the size changes.
  auto tap = eng::Sequence::create({
      eng::ScaleTo::create(0.3f, 0.8f * s),
      eng::DelayTime::create(0.1f),
      eng::ScaleTo::create(0.3f, s),
      eng::DelayTime::create(0.3f),
  });
  tapHandSprite->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::Show::create(),
      eng::Repeat::create(tap, kHintRepeat),
  }));
}

void HintAnimation::ShowTapHintArrow(eng::Vec2 point, float rotation, float delay) {
  const float s = DesignScaleMean();
  arrowSprite->stopAllActions();
  arrowSprite->setVisible(false);
  // This anchor stays on the arrow until HideHint centres it again; HideArrowHint leaves it, and a
  // following ShowArrowHint then uses it.
  arrowSprite->setAnchorPoint({0.5f, 1});
  arrowSprite->setRotation(rotation);
  arrowSprite->setPosition(point);
  auto tap = eng::Sequence::create({
      eng::ScaleTo::create(0.3f, 0.8f * s),
      eng::ScaleTo::create(0.3f, s),
  });
  arrowSprite->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::Show::create(),
      eng::Repeat::create(tap, kHintRepeat),
  }));
}

void HintAnimation::ShowArrowHint(eng::Vec2 point, float rotation, float delay, int direction) {
  // Visibility and anchor stay as the last hint left them.
  arrowSprite->stopAllActions();
  arrowSprite->setRotation(rotation);
  // Both ends are absolute positions, so the bob cannot drift however long it runs; one cycle
  // lasts 1 s.
  auto bob = eng::Sequence::create({
      eng::MoveTo::create(0.5f, point + arrowOffset(direction)),
      eng::MoveTo::create(0.5f, point),
  });
  // Place comes after the delay, so until then the arrow stays where it was, off the canvas if it
  // had been parked.
  arrowSprite->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::Place::create(point),
      eng::Repeat::create(bob, kHintRepeat),
  }));
}

void HintAnimation::BlinkHint(eng::Vec2 point) {
  handSprite->stopAllActions();
  handSprite->setRotation(float(handRotation));
  handSprite->setVisible(true);
  handSprite->setPosition(point);
  // One blink lasts 0.5 + 0.5 + 0.3 + 0.2 = 1.5 s and repeats until the hand's actions are
  // stopped.
  handSprite->runAction(eng::RepeatForever::create(eng::Sequence::create({
      eng::FadeIn::create(0.5f),
      eng::DelayTime::create(0.5f),
      eng::FadeOut::create(0.3f),
      eng::DelayTime::create(0.2f),
  })));
}

void HintAnimation::BlinkHint(eng::Vec2 point, float delay) {
  // The blink runs from the start while scale 0 hides the hand, so the delay decides at which
  // point of the blink it appears. With a delay of 0.75 it pops up fully opaque, midway through
  // the hold from 0.5 to 1.0 s.
  handSprite->setScale(0);
  handSprite->stopAllActions();
  handSprite->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::ScaleTo::create(0, DesignScaleX(), DesignScaleY()),
  }));
  // The blink itself, beside the delayed grow (without stopping it again, or
  // the hand would stay too small to see).
  handSprite->setRotation(float(handRotation));
  handSprite->setVisible(true);
  handSprite->setPosition(point);
  handSprite->runAction(eng::RepeatForever::create(eng::Sequence::create({
      eng::FadeIn::create(0.5f),
      eng::DelayTime::create(0.5f),
      eng::FadeOut::create(0.3f),
      eng::DelayTime::create(0.2f),
  })));
}

namespace {

// The ring's pulse: appears after the delay at `shown` times s and pulses
// between `small` and `shown`.
void ringPulse(eng::Sprite* ring, eng::Vec2 point, float delay, float initial, float shown,
               float small) {
  const float s = DesignScaleMean();
  ring->setScale(initial * s);
  ring->stopAllActions();
  ring->setLocalZOrder(100000);
  // Runs beside the endless pulse below, which starts at once. The delay therefore holds back only
  // the opacity and the jump to `shown`; the ring is unseen meanwhile if its opacity was 0, as
  // init and HideRoundHint leave it.
  ring->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::FadeTo::create(0.01f, 255),
      eng::ScaleTo::create(0, shown * s),
  }));
  ring->setRotation(0);
  ring->setVisible(true);
  ring->setPosition(point);
  ring->runAction(eng::RepeatForever::create(eng::Sequence::create({
      eng::ScaleTo::create(0.5f, small * s),
      eng::DelayTime::create(0.01f),
      eng::ScaleTo::create(0.5f, shown * s),
      eng::DelayTime::create(0.01f),
  })));
}

}  // namespace

void HintAnimation::RoundHint(eng::Vec2 point, float delay) {
  // With a mean factor of 1 the ring is set to scale 1.0 first, and its pulse then alternates
  // between 0.3 and 0.8.
  ringPulse(ringSprite, point, delay, 1.0f, 0.8f, 0.3f);
}

void HintAnimation::RoundHint_small(eng::Vec2 point, float delay) {
  ringPulse(ringSprite, point, delay, 0.5f, 0.4f, 0.1f);
}

void HintAnimation::HideHint() {
  // Actions are stopped before parking, since a move still running would carry the sprite back
  // onto the canvas.
  handSprite->stopAllActions();
  handSprite->setPosition(kHandParked);
  handSprite->setOpacity(0);
  HideRoundHint();
  arrowSprite->stopAllActions();
  arrowSprite->setPosition(kParked);
  // Undoes the top-edge anchor of ShowTapHintArrow, because ShowArrowHint sets no anchor of its
  // own.
  arrowSprite->setAnchorPoint({0.5f, 0.5f});
  tapHandSprite->stopAllActions();
  tapHandSprite->setPosition(kParked);
}

void HintAnimation::HideRoundHint() {
  ringSprite->stopAllActions();
  ringSprite->setPosition(kHandParked);
  ringSprite->setOpacity(0);
}

void HintAnimation::HideArrowHint() {
  arrowSprite->stopAllActions();
  arrowSprite->setPosition(kParked);
}

void HintAnimation::setScalingEffect(eng::Node* node) {
  if (!node) return;
  const float s = DesignScaleMean();
  // Stops everything the node runs, not just an earlier pulse, so a glide or fade in progress ends
  // here too. With a mean factor of 0.5 the pulse goes between 0.5 and 0.55.
  node->stopAllActions();
  node->setScale(s);
  node->runAction(eng::RepeatForever::create(eng::Sequence::create({
      eng::ScaleTo::create(0.3f, 1.1f * s),
      eng::ScaleTo::create(0.3f, s),
  })));
}

void HintAnimation::StopScalingEffect(eng::Node* node) {
  if (!node) return;
  node->stopAllActions();
  // Returns to the mean design factor, not to whatever scale the node had before setScalingEffect.
  node->setScale(DesignScaleMean());
}

void HintAnimation::storeTouch(const eng::TouchList& touches) {
  // Only the first touch counts; an empty list or a null first entry keeps the previous point.
  if (touches.empty() || !touches.front()) return;
  lastTouchPoint = touches.front()->getLocation();
}

void HintAnimation::onTouchesBegan(const eng::TouchList& touches) { storeTouch(touches); }
void HintAnimation::onTouchesMoved(const eng::TouchList& touches) { storeTouch(touches); }
void HintAnimation::onTouchesEnded(const eng::TouchList& touches) { storeTouch(touches); }
