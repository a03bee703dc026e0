// Whatever in a scene takes touches: every layer (screens, popups, close-ups)
// and every menu. The director knows receivers only through this interface.
//
// When a finger comes down, the receivers of the running scene are asked in
// two rounds, each topmost first (reverse drawing order):
//   - the claiming round (menus): the first receiver that claims the touch
//     keeps it to its end, and nothing else gets it;
//   - then, if nobody claimed it, the sharing round (layers): every receiver
//     that takes new touches gets it, until one claims it; receivers below
//     that one never get it. A one-finger receiver skips the touch while it
//     still follows an earlier finger.
// A modal receiver (a layer made modal, `Layer::setModal`), while it shows (even with its own
// touches switched off), shuts out every receiver drawn below it, outside its own subtree: those
// are offered no new touch in the claiming round, and a sharing receiver below hears no event at
// all while it is covered: not of a new touch, not of one it already had. A sharing receiver still
// counts a finger that came down over the modal receiver as its own (a one-finger layer keeps
// following it) and hears the rest of it once the modal receiver has gone. A claimed touch stays
// with its claimer to its end, modal or not.
#pragma once

#include <vector>

namespace eng {

class Node;
class Touch;
using TouchList = std::vector<Touch*>;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchReceiver {
 public:
  enum class Round { Claiming, Sharing };
  virtual ~TouchReceiver() = default;

  // The node in the scene this receiver is (its place in drawing order).
  virtual Node& touchNode() = 0;
  virtual Round touchRound() const { return Round::Sharing; }
  // Whether a finger coming down now is offered at all (switched on,
  // shown, not paused).
  virtual bool takesNewTouches() const = 0;
  // Whether a later event of a touch it has reaches it now.
  virtual bool takesTouchEvents() const { return true; }
  // Asked for each new touch it is offered: true keeps the touch to its end.
  virtual bool claimsTouch(Touch& touch) {
    (void)touch;
    return false;
  }
  virtual bool followsOneFinger() const { return false; }
  // The touches of one event that are this receiver's, in their order.
  virtual void receiveTouches(TouchPhase phase, const TouchList& touches) = 0;
  // A touch it claimed is taken away without an end (the scene changed, a
  // fade began, the finger was reported down again).
  virtual void loseTouch(Touch& touch) { (void)touch; }
};

}  // namespace eng
