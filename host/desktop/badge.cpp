/*
 * Draws a bordered "More apps" label over the top-right corner of the game picture. The text is
 * rasterised on the first visible draw and kept as a texture until destruction, while the box is
 * measured again on each draw, so it follows changes in the picture's size.
 */
#include "host/desktop/badge.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/draw.h"
#include "engine/drivers/sdl/sdl_render_driver.h"
#include "engine/nodes/text.h"

namespace mm {

// The texture belongs to the driver's renderer, so the badge must be destroyed before that
// renderer is.
MoreAppsBadge::~MoreAppsBadge() {
  if (text_) SDL_DestroyTexture(text_);
}

void MoreAppsBadge::draw() {
  if (!visible_) return;
  SDL_Renderer* r = driver_.renderer();
  // The flag is set before the attempt, so a failure is not retried every frame; the box is then
  // drawn without text.
  if (!textTried_) {
    // The game's own font, rasterised by the runtime like every label.
    textTried_ = true;
    eng::Image img;
    if (eng::renderText("More apps", "cars.ttf", 40, eng::Size(0, 0), eng::TextHAlign::Center,
                        eng::TextVAlign::Center, eng::Color4B{255, 255, 255, 255}, img)) {
      text_ = driver_.createTexture(img);
      textW_ = img.width;
      textH_ = img.height;
      if (text_)
        SDL_SetTextureBlendMode(
            text_,
            static_cast<SDL_BlendMode>(eng::sdlBlendMode(eng::BlendFunc::alphaPremultiplied())));
    }
  }
  // In the picture's top-right corner, not over the bars beside it.
  const eng::Letterbox& pic = driver_.picture();
  int w = pic.w, h = pic.h;
  if (w <= 0 || h <= 0) return;
  // About 4 % of the picture's height, never tiny.
  float textH = std::max(14.0f, float(h) * 0.04f);
  // Keeps the text's proportions, or assumes 4:1 without any.
  float textW = textH_ > 0 ? textH * float(textW_) / float(textH_) : textH * 4;
  float pad = textH * 0.35f, margin = std::max(6.0f, float(h) * 0.012f);
  SDL_FRect box{float(pic.x + w) - margin - textW - 2 * pad, float(pic.y) + margin, textW + 2 * pad,
                textH + 2 * pad};
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  SDL_RenderFillRectF(r, &box);
  SDL_FRect inner{box.x + 2, box.y + 2, box.w - 4, box.h - 4};
  SDL_SetRenderDrawColor(r, 232, 84, 60, 255);
  SDL_RenderFillRectF(r, &inner);
  if (text_) {
    SDL_FRect dst{box.x + pad, box.y + pad, textW, textH};
    SDL_RenderCopyF(r, text_, nullptr, &dst);
  }
}

}  // namespace mm
