/*
 * Drains the SDL event queue and hands the game touches, directly through the Director, and the
 * other input through the callbacks the host has set. Mouse and finger events meet in one touch
 * routine, which maps window points into the picture and remembers where each open touch last was.
 * That record lets a loss of focus or a move to the background cancel what is still down.
 * Visibility events only note a wish, which is acted on after the queue is empty.
 */
#include "host/desktop/input.h"

#include <algorithm>
#include <vector>

#include "engine/core/director.h"

namespace mm {

namespace {
enum Phase { kBegan, kMoved, kEnded, kCancelled };
}  // namespace

eng::Letterbox DesktopInput::picture() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  eng::Size canvas = eng::Director::instance().getWinSize();
  // Until the director has a usable size, a 768 x 1024 canvas stands in, so the letterbox never
  // gets an empty one.
  if (canvas.width <= 0 || canvas.height <= 0) canvas = eng::Size(768, 1024);
  return eng::letterbox(w, h, canvas);
}

bool DesktopInput::touch(int phase, int id, float x, float y) {
  const eng::Letterbox pic = picture();
  // Only a new touch is tested against the bars; later phases must get through, or the game would
  // keep a touch that never ends.
  if (phase == kBegan && !pic.contains(x, y)) return false;
  // With a picture 768 wide starting at x 116, a move to window x 50 becomes 0 and one to 900
  // becomes 768.
  x = std::clamp(x - float(pic.x), 0.0f, float(pic.w));
  y = std::clamp(y - float(pic.y), 0.0f, float(pic.h));
  eng::Director& d = eng::Director::instance();
  const std::vector<int> ids{id};
  const std::vector<eng::Vec2> pts{eng::Vec2(x, y)};
  switch (phase) {
    case kBegan:
      lastPos_[id] = {x, y};
      d.handleTouchesBegan(ids, pts);
      break;
    case kMoved:
      lastPos_[id] = {x, y};
      d.handleTouchesMoved(ids, pts);
      break;
    case kEnded:
      lastPos_.erase(id);
      d.handleTouchesEnded(ids, pts);
      break;
    default:
      lastPos_.erase(id);
      d.handleTouchesCancelled(ids, pts);
      break;
  }
  return true;
}

int DesktopInput::fingerId(SDL_FingerID f, bool create) {
  auto it = fingers_.find(f);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  int id = nextFinger_++;
  // Ids run from 1 to 1000000 and then start again at 1, skipping 0, which is the mouse's.
  if (nextFinger_ > 1000000) nextFinger_ = 1;
  fingers_[f] = id;
  return id;
}

void DesktopInput::cancelTouches() {
  // Works on a copy, because touch() erases from lastPos_ as it cancels. The stored points are
  // relative to the picture, so its corner is added back for touch() to subtract.
  auto open = lastPos_;
  const eng::Letterbox pic = picture();
  for (auto& [id, p] : open) touch(kCancelled, id, p.first + float(pic.x), p.second + float(pic.y));
  mouseDown_ = false;
  // With its id forgotten, a finger still on the glass is ignored until it comes down anew.
  fingers_.clear();
}

bool DesktopInput::pump() {
  SDL_Event e;
  bool keepGoing = true;
  while (SDL_PollEvent(&e))
    if (!handle(e)) keepGoing = false;
  settleVisibility();
  return keepGoing;
}

void DesktopInput::settleVisibility() {
  if (wantBackground_ == inBackground_) return;
  inBackground_ = wantBackground_;
  if (inBackground_) {
    // The cancels go out before the background callback, so the game has no open touch when it is
    // told.
    cancelTouches();
    if (onBackground) onBackground();
  } else if (onForeground) {
    onForeground();
  }
}

bool DesktopInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return false;

    case SDL_MOUSEBUTTONDOWN:
      // Touch screens also report a mouse; their fingers come separately.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (mouseDown_) break;
      mouseX_ = float(e.button.x);
      mouseY_ = float(e.button.y);
      // A press on the bars leaves this false, so the drag and release that follow are ignored
      // too.
      mouseDown_ = touch(kBegan, 0, mouseX_, mouseY_);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      mouseX_ = float(e.motion.x);
      mouseY_ = float(e.motion.y);
      touch(kMoved, 0, mouseX_, mouseY_);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (!mouseDown_) break;
      mouseDown_ = false;
      touch(kEnded, 0, float(e.button.x), float(e.button.y));
      break;

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      // SDL gives finger positions as fractions of the window: 0.5 in a window 768 wide is 384.
      float x = e.tfinger.x * float(w), y = e.tfinger.y * float(h);
      if (e.type == SDL_FINGERDOWN) {
        if (fingerId(e.tfinger.fingerId, false) >= 0) break;  // already down
        const int id = fingerId(e.tfinger.fingerId, true);
        if (!touch(kBegan, id, x, y)) fingers_.erase(e.tfinger.fingerId);  // on the bars
      } else {
        int id = fingerId(e.tfinger.fingerId, false);
        if (id < 0) break;
        if (e.type == SDL_FINGERMOTION) {
          touch(kMoved, id, x, y);
        } else {
          fingers_.erase(e.tfinger.fingerId);
          touch(kEnded, id, x, y);
        }
      }
      break;
    }

    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
          if (onBack) onBack();
          break;
        case SDLK_F2:
        case SDLK_F3:
          // From the starting 99, F3 gives 109 and F2 gives 89.
          viewScale_ += e.key.keysym.sym == SDLK_F2 ? -kViewScaleStep : kViewScaleStep;
          if (onViewScale) onViewScale(std::to_string(viewScale_));
          break;
        case SDLK_F12:
          screenshotRequested_ = true;
          break;
        default:
          break;
      }
      break;

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          wantBackground_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          wantBackground_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          cancelTouches();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (e.window.data1 > 0 && e.window.data2 > 0 && onResize)
            onResize(e.window.data1, e.window.data2);
          break;
        default:
          break;
      }
      break;

    default:
      break;
  }
  return true;
}

}  // namespace mm
