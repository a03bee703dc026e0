// Turns the window's events into the game's input: the left mouse button
// and touch fingers become touches (in the picture's pixels: the canvas
// shows letterboxed in the window, so a point is taken relative to the
// picture's corner; a touch that starts on the bars beside it is no touch,
// and one that wanders onto them stays at the picture's edge), Escape / Backspace / the system back
// key become the back key, minimising and restoring the window send the game to the background and
// back, a resize re-creates the surface, F2 / F3 step the view scale and
// F12 asks for a screenshot.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <string>

#include "engine/drivers/sdl/sdl_render_driver.h"

namespace mm {

class DesktopInput {
 public:
  explicit DesktopInput(SDL_Window* window) : window_(window) {}

  // What the host does for the events that are not touches.
  std::function<void()> onBack;
  std::function<void()> onBackground;
  std::function<void()> onForeground;
  std::function<void(int w, int h)> onResize;
  std::function<void(const std::string& text)> onViewScale;

  // The value F2 / F3 step from.
  void setViewScale(int value) { viewScale_ = value; }
  int viewScale() const { return viewScale_; }
  static constexpr int kViewScaleStart = 99;
  static constexpr int kViewScaleStep = 10;

  // Handles every queued event; false once the window was closed. The
  // window's visibility is settled once per call, so a window that is
  // hidden and shown again within one batch (X11 does so while mapping a
  // new window) does not send the game to the background.
  bool pump();
  // One event; false when it asks to quit. Visibility changes wait for
  // settleVisibility().
  bool handle(const SDL_Event& e);
  void settleVisibility();
  // F12 was pressed since the last call (the host saves a screenshot).
  bool takeScreenshotRequest() {
    bool r = screenshotRequested_;
    screenshotRequested_ = false;
    return r;
  }
  // Ends every touch still down (the window lost the pointer).
  void cancelTouches();

  // Where the picture lies in the window now (window pixels).
  eng::Letterbox picture() const;

 private:
  // A touch at a window point; false when a touch would start on the bars.
  bool touch(int phase, int id, float x, float y);
  int fingerId(SDL_FingerID f, bool create);

  SDL_Window* window_;
  int viewScale_ = kViewScaleStart;
  bool wantBackground_ = false, inBackground_ = false;
  bool screenshotRequested_ = false;
  bool mouseDown_ = false;
  float mouseX_ = 0, mouseY_ = 0;
  std::map<SDL_FingerID, int> fingers_;  // -> touch id (the mouse is 0)
  std::map<int, std::pair<float, float>> lastPos_;
  int nextFinger_ = 1;
};

}  // namespace mm
