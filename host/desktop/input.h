// Turns the window's events into the game's input: the left mouse button
// and touch fingers become touches (in window pixels, which are the view's
// pixels), Escape / Backspace / the system back key become the back key,
// minimising and restoring the window send the game to the background and
// back, a resize re-creates the surface, and F2 / F3 step the view scale.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <SDL.h>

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

  // Handles every queued event; false once the window was closed.
  bool pump();
  // One event; false when it asks to quit.
  bool handle(const SDL_Event& e);
  // Ends every touch still down (the window lost the pointer).
  void cancelTouches();

 private:
  void touch(int phase, int id, float x, float y);
  int fingerId(SDL_FingerID f, bool create);

  SDL_Window* window_;
  int viewScale_ = kViewScaleStart;
  bool mouseDown_ = false;
  float mouseX_ = 0, mouseY_ = 0;
  std::map<SDL_FingerID, int> fingers_;  // -> touch id (the mouse is 0)
  std::map<int, std::pair<float, float>> lastPos_;
  int nextFinger_ = 1;
};

}  // namespace mm
