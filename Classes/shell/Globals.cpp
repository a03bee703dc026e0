/*
 * Defines the shared state with its starting values and derives the canvas scale factors from
 * My_ScreenSize. ResetGlobals repeats the starting values by hand, so a changed default must be
 * changed in both places.
 */
#include "shell/Globals.h"

int Which_Level = 2;
int Which_Character = 1;
bool isPlayBackground = true;
bool isPlaySFX = true;
int LanguageID = 13;
std::string StoryText[16];
float ScalePixels = 100.0f;
bool IsScaleWithAnimation = false;
bool isOpenZoomView = false;
bool isMainScreen = false;
bool isMultiLanguagePopupOpen = false;
bool isIphone5 = false;
int I5_Height = 0;
int I5_Width = 0;
eng::Size My_ScreenSize{0, 0};

void ResetGlobals() {
  Which_Level = 2;
  Which_Character = 1;
  isPlayBackground = true;
  isPlaySFX = true;
  LanguageID = 13;
  for (auto& s : StoryText) s.clear();
  ScalePixels = 100.0f;
  IsScaleWithAnimation = false;
  isOpenZoomView = false;
  isMainScreen = false;
  isMultiLanguagePopupOpen = false;
  isIphone5 = false;
  I5_Height = 0;
  I5_Width = 0;
  My_ScreenSize = eng::Size{0, 0};
}

float DesignScaleX() {
  float w = My_ScreenSize.width, h = My_ScreenSize.height;
  // My_ScreenSize is 0 x 0 until launch sets it; a factor of 1 leaves coordinates unscaled until
  // then.
  if (w <= 0 || h <= 0) return 1.0f;
  // A 1536 x 2048 canvas gives 1536 / 768 = 2; a square one divides by 1024 on both axes.
  return w / (w < h ? 768.0f : 1024.0f);
}

float DesignScaleY() {
  float w = My_ScreenSize.width, h = My_ScreenSize.height;
  if (w <= 0 || h <= 0) return 1.0f;
  return h / (h < w ? 768.0f : 1024.0f);
}
