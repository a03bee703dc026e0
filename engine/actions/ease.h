// Easing wrappers: run an inner interval action with a reshaped time curve.
// Every curve maps 0 to 0 and 1 to 1, so an eased action ends exactly where
// the plain one does.
#pragma once

#include "engine/actions/action.h"

namespace eng {

class EaseAction : public IntervalAction {
 public:
  void startWithTarget(Node* t) override;
  void update(float t) override;
  void stop() override;
  // The curve itself, public so tests can evaluate it.
  virtual float ease(float t) const = 0;
  const std::shared_ptr<IntervalAction>& inner() const { return inner_; }

 protected:
  explicit EaseAction(std::shared_ptr<IntervalAction> inner);
  std::shared_ptr<IntervalAction> inner_;
};

#define ENG_DECLARE_EASE(Name)                                                  \
  class Name : public EaseAction {                                              \
   public:                                                                      \
    static std::shared_ptr<Name> create(std::shared_ptr<IntervalAction> inner); \
    float ease(float t) const override;                                         \
    ActionPtr clone() const override;                                           \
                                                                                \
   private:                                                                     \
    using EaseAction::EaseAction;                                               \
  };

ENG_DECLARE_EASE(EaseBackIn)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBackInOut)
ENG_DECLARE_EASE(EaseBounceIn)
ENG_DECLARE_EASE(EaseBounceOut)
ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)

#undef ENG_DECLARE_EASE

// Elastic out with a period (classic default 0.3).
class EaseElasticOut : public EaseAction {
 public:
  static std::shared_ptr<EaseElasticOut> create(std::shared_ptr<IntervalAction> inner,
                                                float period = 0.3f);
  float ease(float t) const override;
  ActionPtr clone() const override;

 private:
  EaseElasticOut(std::shared_ptr<IntervalAction> inner, float period)
      : EaseAction(std::move(inner)), period_(period) {}
  float period_;
};

}  // namespace eng
